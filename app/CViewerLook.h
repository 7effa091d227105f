#pragma once
// The look of the viewer's own widgets around the skin (message boxes, tool
// tips, progress bars, dialogs): the skin's dark palette on the Fusion
// style, and the faces the skin asks for by their old names.

class QApplication;

namespace orvel {

class CViewerLook {
public:
    static void Apply(QApplication& app);
};

} // namespace orvel
