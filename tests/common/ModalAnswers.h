#pragma once
// Answers the modal dialogs a command opens, one handler per dialog in the
// order they open, so that widget tests run commands with message boxes and
// file dialogs without a person. The texts of the message boxes are kept.

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>

namespace orvel::test {

class ModalAnswers {
public:
    using Handler = std::function<void(QWidget*)>;

    ModalAnswers()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }

    // The next dialog to open gets this answer.
    void Then(Handler handler) { m_handlers.push_back(std::move(handler)); }
    // The next message box is answered with its button.
    void ThenMessage(QMessageBox::StandardButton button = QMessageBox::Ok)
    {
        Then([button](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->button(button))
                box->button(button)->click();
            else if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
        });
    }

    const QStringList& Messages() const { return m_messages; }
    int Pending() const { return static_cast<int>(m_handlers.size()); }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last.data())
            return;
        m_last = modal;
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            m_messages << box->text();
        if (m_handlers.empty()) {
            // An unexpected dialog: closed so the test fails on its checks instead of hanging.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                QTimer::singleShot(0, dialog, &QDialog::reject);
            return;
        }
        Handler handler = std::move(m_handlers.front());
        m_handlers.pop_front();
        QTimer::singleShot(0, modal, [modal, handler] { handler(modal); });
    }

    QTimer m_timer;
    std::deque<Handler> m_handlers;
    QStringList m_messages;
    QPointer<QWidget> m_last;
};

} // namespace orvel::test
