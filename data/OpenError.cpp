/*
 * Turns an open error code and its path into one line of text, or an empty string when there is no
 * error.
 */
#include "data/OpenError.h"

namespace orvel {

std::string OpenError::Message() const
{
    // Every enumerator returns inside the switch. The text after it is reached only by a code
    // value outside the enum.
    switch (code) {
    case OpenErrorCode::None: return {};
    case OpenErrorCode::EmptyPath: return "no backup folder was given";
    case OpenErrorCode::FolderMissing: return "backup folder does not exist: " + path;
    case OpenErrorCode::FolderUnreadable: return "backup folder cannot be read: " + path;
    case OpenErrorCode::NoDataFile: return "no data file (*ddf) in backup folder: " + path;
    case OpenErrorCode::FileWithoutUsedBlock:
        return "data file has no block in use or cannot be read: " + path;
    case OpenErrorCode::MinMapFailed: return "cannot write the minute index file: " + path;
    }
    return "unknown error";
}

} // namespace orvel
