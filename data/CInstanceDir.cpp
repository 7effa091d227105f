#include "data/CInstanceDir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvel {

namespace fs = std::filesystem;

namespace {

constexpr char kPrefix[] = "instance-";
constexpr char kLockName[] = "lock";

bool IsUsableDir(const char* path)
{
    struct stat st {};
    return path && *path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode) && ::access(path, W_OK) == 0;
}

} // namespace

std::string CInstanceDir::DefaultBase()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (IsUsableDir(runtime))
        return std::string(runtime) + "/orvel-backup-view";
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (IsUsableDir(cache))
        return std::string(cache) + "/orvel-backup-view";
    const char* home = std::getenv("HOME");
    if (IsUsableDir(home))
        return std::string(home) + "/.cache/orvel-backup-view";
    return "/tmp/orvel-backup-view-" + std::to_string(::getuid());
}

CInstanceDir::~CInstanceDir() { Remove(); }

bool CInstanceDir::Create(std::string& error, const std::string& base)
{
    Remove();
    const std::string root = base.empty() ? DefaultBase() : base;
    std::error_code ec;
    fs::create_directories(root, ec);
    struct stat st {};
    // The parent must be ours and not open to others: the index file inside
    // must not be replaced behind our back.
    if (::lstat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        error = "cannot use working folder " + root;
        return false;
    }
    ::chmod(root.c_str(), 0700);
    RemoveDeadSiblings(root);

    std::string pattern = root + "/" + kPrefix + std::to_string(::getpid()) + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        error = "cannot create working folder in " + root + ": " + std::strerror(errno);
        return false;
    }
    m_path = buffer.data();
    // Locked under another name first and then renamed, so that nobody can
    // find the lock file while it is still free.
    const std::string pending = m_path + "/lock.new";
    const std::string lock = m_path + "/" + kLockName;
    m_lockFd = ::open(pending.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (m_lockFd < 0 || ::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0 || ::rename(pending.c_str(), lock.c_str()) != 0) {
        error = "cannot lock working folder " + m_path;
        Remove();
        return false;
    }
    return true;
}

void CInstanceDir::RemoveDeadSiblings(const std::string& base)
{
    std::error_code ec;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kPrefix, 0) != 0)
            continue;
        const std::string lock = it->path().string() + "/" + kLockName;
        const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
        bool dead = false;
        if (fd >= 0) {
            // The lock is held for an instance's whole life and freed by the
            // kernel when it dies.
            dead = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            ::close(fd);
        } else {
            // No lock file: a folder whose creator died before locking it,
            // once it is old enough not to be one being made right now.
            struct stat st {};
            dead = ::stat(it->path().c_str(), &st) == 0 && st.st_mtime + 60 < ::time(nullptr);
        }
        if (dead) {
            std::error_code removeEc;
            fs::remove_all(it->path(), removeEc);
        }
    }
}

void CInstanceDir::Remove()
{
    if (!m_path.empty()) {
        std::error_code ec;
        fs::remove_all(m_path, ec);
        m_path.clear();
    }
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

} // namespace orvel
