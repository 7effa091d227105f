// skinbuilder --source SKIN_FOLDER --out DATA_FOLDER [--preview FOLDER]
// Compiles the skin's source into the viewer's skin files; a layout file it
// cannot accept stops it with "file:line: message" and exit status 1.

#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/skinbuilder/CSkinBuilder.h"

int main(int argc, char** argv)
{
    // The builder draws pictures only: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::string source, out, preview;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--source") == 0)
            source = argv[i + 1];
        else if (std::strcmp(argv[i], "--out") == 0)
            out = argv[i + 1];
        else if (std::strcmp(argv[i], "--preview") == 0)
            preview = argv[i + 1];
    }
    if (source.empty() || out.empty() || argc % 2 == 0) {
        std::fprintf(stderr, "usage: skinbuilder --source SKIN_FOLDER --out DATA_FOLDER [--preview FOLDER]\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    orvel::skinbuilder::CSkinBuilder builder(source);
    std::string error;
    if (!builder.Load(error) || !builder.Write(out, preview, error)) {
        std::fprintf(stderr, "skinbuilder: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
