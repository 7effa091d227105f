#pragma once
// The items of skin set Data21, the print preview dialog (799 x 600): the
// background and its buttons with their commands.

namespace orvel::print_preview_skin {

enum Item {
    kBackground = 0,   // drawn at (0, 0), 799 x 600; its top strip (0, 0)-(799, 53) drags the dialog
    kPrint = 1,        // command 1108
    kPrintSetup = 2,   // 1190
    kPrevious = 3,     // 1127
    kNext = 4,         // 1139
    kZoomIn = 5,       // 1172
    kZoomOut = 6,      // 1181
    kLayout1X2 = 7,    // 1002
    kLayout2X4 = 8,    // 1006
    kLayout4X8 = 9,    // 1010
    kClose = 10,       // 1189
};

} // namespace orvel::print_preview_skin
