#pragma once
// The names the picture tool panel gives the stills it saves from the name
// the user chose: "default.bmp" (or .jpg, .jpeg) lets the still writer name
// each file by camera and time; any other name is numbered by the files of
// that stem already in the folder ("shot.bmp" -> shot_00, shot_01, ...).

#include <QString>
#include <optional>

#include "export/SnapshotNames.h"

namespace orvel {

// The format of an extension: "bmp", "jpg" or "jpeg", compared exactly.
std::optional<SnapshotFormat> StillFormat(const QString& extension);

// The files in folder that are not folders and whose name, cut before its
// first "_", is exactly stem (a name without "_" counts as empty); the
// manifests beside stills are not counted.
int CountStemFiles(const QString& folder, const QString& stem);

// The target handed to the still writer for the chosen path (extension
// "bmp", "jpg" or "jpeg"), counted anew for every picture.
QString StillTarget(const QString& chosenPath, const QString& extension);

} // namespace orvel
