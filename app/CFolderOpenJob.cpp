/*
 * Runs a manager's Open on a worker thread and passes its progress to a progress window through
 * queued calls onto the GUI thread. The nested Progress sink turns each Begin, Step and End into a
 * queued lambda on the window. When Open returns, a queued call on the job hides the window, joins
 * the thread and emits Finished. Start starts a new thread each time, so a job is meant to be
 * started once; the destructor joins any thread still running.
 */
#include "app/CFolderOpenJob.h"

#include <QMetaObject>
#include <QString>

#include "app/CProgressWindow.h"

namespace orvel {

// Hands the steps of the worker thread to the progress window on the GUI
// thread. The window outlives the job, which waits for its thread.
class CFolderOpenJob::Progress final : public ProgressSink {
public:
    explicit Progress(CProgressWindow& window) : m_window(&window) {}

    void Begin(std::string_view title, int range) override
    {
        const QString text = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
        Post([text, range](CProgressWindow& w) { w.Begin(text, range); });
    }
    void Step() override { Post([](CProgressWindow& w) { w.Step(); }); }
    void End() override { Post([](CProgressWindow& w) { w.End(); }); }

private:
    template <typename Action>
    void Post(Action action)
    {
        CProgressWindow* window = m_window;
        // The call is queued to the window's thread, so the window is touched only on the GUI
        // thread; the lambda holds its own copies of the pointer and the action because this call
        // returns before the action runs.
        QMetaObject::invokeMethod(window, [window, action] { action(*window); }, Qt::QueuedConnection);
    }

    CProgressWindow* m_window;
};

CFolderOpenJob::CFolderOpenJob(std::unique_ptr<CBackupMgr> mgr, std::string folder, CProgressWindow& progress)
    : m_mgr(std::move(mgr)), m_folder(std::move(folder)), m_window(progress), m_progress(std::make_unique<Progress>(progress))
{
}

CFolderOpenJob::~CFolderOpenJob()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CFolderOpenJob::Start()
{
    m_thread = std::thread([this] {
        const bool ok = m_mgr->Open(m_folder, *m_progress);
        // Queued to the job's thread, the GUI thread, so the window is hidden and the thread is
        // joined there; by then the worker has only to return, so the join waits at most briefly.
        QMetaObject::invokeMethod(this, [this, ok] {
            m_window.End();
            // After this join the destructor finds the thread no longer joinable and does not wait
            // again.
            if (m_thread.joinable())
                m_thread.join();
            emit Finished(ok);
        }, Qt::QueuedConnection);
    });
}

// Moves the manager out, so m_mgr is empty afterwards and a second call returns null.
std::unique_ptr<CBackupMgr> CFolderOpenJob::TakeManager() { return std::move(m_mgr); }

} // namespace orvel
