#pragma once
// The wait cursor for the whole run of a long command, ended on every path
// out of the scope.

#include <QApplication>
#include <QCursor>

namespace orvel {

class CWaitCursor {
public:
    CWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

} // namespace orvel
