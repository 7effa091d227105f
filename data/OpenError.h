#pragma once
// Why a backup folder could not be opened: a small enum of causes and the
// path it concerns, returned as a value.

#include <string>

namespace orvel {

enum class OpenErrorCode {
    None,
    EmptyPath,
    FolderMissing,
    FolderUnreadable,
    NoDataFile,
    FileWithoutUsedBlock,   // a data file with no block in use (or unreadable)
    MinMapFailed,           // the working index file could not be written
};

struct OpenError {
    OpenErrorCode code = OpenErrorCode::None;
    std::string path;

    explicit operator bool() const { return code != OpenErrorCode::None; }
    // One line for a message box or the command line.
    std::string Message() const;
};

} // namespace orvel
