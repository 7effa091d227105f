#include "export/ui/CAviExportJob.h"

#include <new>

#include "export/ui/CExportProgressWindow.h"
#include "skin/CTextProgress.h"

namespace orvel {

// The export's side of the window: flags read on the worker, drawing posted
// to the GUI thread (the window may be gone by then: the post is dropped).
class CAviExportJob::Progress final : public AviExportProgress {
public:
    explicit Progress(CAviExportJob& job) : m_job(job) {}

    void Begin(std::string_view title, int range) override
    {
        const QString text = QString::fromUtf8(title.data(), static_cast<int>(title.size()));
        Post([text, range](CExportProgressWindow& w) { w.Begin(text, range); });
    }
    void SetPosition(int position) override
    {
        // Positions count slots from 0: the bar shows the slots written.
        Post([position](CExportProgressWindow& w) { w.Bar()->SetPos(position + 1); });
    }
    void End() override {}
    bool Closed() const override { return closed.load(); }
    bool QuitRequested() const override { return quit.load(); }

    std::atomic<bool> closed{false};   // the user closed the window
    std::atomic<bool> quit{false};

private:
    template <typename F>
    void Post(F f)
    {
        QPointer<CExportProgressWindow> window = m_job.m_window;
        if (!window)
            return;
        QMetaObject::invokeMethod(
            window.data(), [window, f] { if (window) f(*window); }, Qt::QueuedConnection);
    }

    CAviExportJob& m_job;
};

CAviExportJob::CAviExportJob(CBackupMgr& mgr, const AviExportRequest& request, std::string path, QWidget* owner)
    : m_mgr(mgr), m_request(request), m_path(std::move(path)), m_progress(std::make_unique<Progress>(*this))
{
    m_window = new CExportProgressWindow(owner, QStringLiteral("Make AVI File"),
                                         QStringLiteral("Stop here and keep the clip"));
    connect(m_window.data(), &QDialog::finished, this, [this] { m_progress->closed = true; });
}

CAviExportJob::~CAviExportJob()
{
    m_progress->quit = true;
    if (m_thread.joinable())
        m_thread.join();
    delete m_window.data();
}

QWidget* CAviExportJob::ProgressWindow() const { return m_window.data(); }

CTextProgress* CAviExportJob::ProgressBar() const { return m_window ? m_window->Bar() : nullptr; }

void CAviExportJob::CloseProgress()
{
    if (m_window)
        m_window->reject();
    m_progress->closed = true;
}

void CAviExportJob::Start()
{
    m_running = true;
    m_thread = std::thread([this] { Run(); });
}

void CAviExportJob::Run()
{
    AviExportResult result;
    try {
        result = MakeAviFile(m_mgr, m_path, m_request, *m_progress);
    } catch (const std::bad_alloc&) {
        result.result = 0;
        result.end = AviExportEnd::Corrupted;
        result.message = "Not enough memory for the export";
    } catch (const std::exception& e) {
        result.result = 0;
        result.end = AviExportEnd::Corrupted;
        result.message = std::string("The export failed: ") + e.what();
    } catch (...) {
        result.result = 0;
        result.end = AviExportEnd::Corrupted;
        result.message = "The export failed";
    }
    result.path = result.path.empty() ? m_path : result.path;
    m_result = std::move(result);
    QMetaObject::invokeMethod(this, &CAviExportJob::OnThreadEnded, Qt::QueuedConnection);
}

void CAviExportJob::OnThreadEnded()
{
    if (m_thread.joinable())
        m_thread.join();
    m_running = false;
    if (m_window)
        m_window->hide();
    emit Finished();
}

} // namespace orvel
