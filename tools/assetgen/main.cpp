// assetgen: builds the game's asset tree from the text sources in assets/.
#include "tools/assetgen/Catalog.h"
#include "tools/assetgen/ContactSheet.h"
#include "tools/assetgen/Generator.h"
#include "tools/assetgen/LayoutPreview.h"
#include "tools/assetgen/Picture.h"
#include "tools/assetgen/Speech.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* kUsage =
    "usage:\n"
    "  assetgen build SOURCE_DIR OUT_DIR [--jobs N] [--only PREFIX]... [--quiet]\n"
    "      generate every file described under SOURCE_DIR into OUT_DIR (--only: just the outputs whose\n"
    "      path starts with PREFIX; such partial runs leave other files alone)\n"
    "  assetgen list SOURCE_DIR\n"
    "      print every output: 'picture PATH WxH', 'plist PATH', 'text PATH', 'sound PATH'\n"
    "  assetgen contact-sheet ASSET_DIR OUT_DIR\n"
    "      draw every PNG under ASSET_DIR with its path into review pages OUT_DIR/sheet-NNN.png\n"
    "  assetgen layout-preview ASSET_DIR LAYOUT OUT.png [--scale S]\n"
    "      draw the layout document LAYOUT (a path inside ASSET_DIR) with its children in place\n";

// Returns 2 for a bad command line, which keeps it distinct from the 1 that list, contact-sheet
// and layout-preview return on failure.
int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// Loads the whole catalog before printing, so a source that fails to load puts nothing on stdout,
// only the message on stderr.
int list(const char* source)
{
    try {
        assetgen::Catalog catalog = assetgen::Catalog::load(source);
        for (const auto& o : catalog.outputs()) {
            if (o.kind == assetgen::OutputKind::Picture) {
                std::printf("picture %s %dx%d\n", o.path.c_str(), o.width, o.height);
            } else if (o.kind == assetgen::OutputKind::Plist) {
                std::printf("plist %s\n", o.path.c_str());
            } else if (o.kind == assetgen::OutputKind::Text) {
                std::printf("text %s\n", o.path.c_str());
            } else {
                // Takes each kind not tested above, so a new OutputKind would be listed as a sound
                // until it gets its own branch.
                std::printf("sound %s\n", o.path.c_str());
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace

// Each command tests its argument count along with its name, so a known command with the wrong
// count matches no branch and ends at the last usage() call.
int main(int argc, char** argv)
{
    if (argc < 2) {
        return usage();
    }
    std::string command = argv[1];
    if (command == "build" && argc >= 4) {
        assetgen::BuildOptions options;
        options.source = argv[2];
        options.out = argv[3];
        for (int i = 4; i < argc; ++i) {
            // The i + 1 < argc test guards the ++i below: a trailing --jobs without a value falls
            // through to usage().
            if (std::strcmp(argv[i], "--jobs") == 0 && i + 1 < argc) {
                int jobs = std::atoi(argv[++i]);
                // atoi gives 0 for text that is not a number, so "--jobs x" stops here. Negative
                // counts must stop here too, since the cast to unsigned would turn -1 into a huge
                // number.
                if (jobs < 1) {
                    return usage();
                }
                options.jobs = static_cast<unsigned>(jobs);
            } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
                // Repeated --only options add up rather than replace each other.
                options.only.emplace_back(argv[++i]);
            } else if (std::strcmp(argv[i], "--quiet") == 0) {
                options.quiet = true;
            } else {
                return usage();
            }
        }
        int code = assetgen::buildTree(options);
        assetgen::releaseDrawingCaches();
        return code;
    }
    // Seven arguments: program, command, variant, rate, pitch, range and the text. speakRaw is
    // handed stdout for its result, so printing anything else there would mix with it.
    if (command == "speak-raw" && argc == 7) {
        // Internal: one spoken line per process (see Speech.h).
        assetgen::Voice voice;
        voice.variant = argv[2];
        voice.rate = std::atoi(argv[3]);
        voice.pitch = std::atoi(argv[4]);
        voice.range = std::atoi(argv[5]);
        return assetgen::speakRaw(voice, argv[6], stdout);
    }
    if (command == "list" && argc == 3) {
        return list(argv[2]);
    }
    if (command == "contact-sheet" && argc == 4) {
        try {
            int pages = assetgen::writeContactSheets(argv[2], argv[3]);
            assetgen::releaseDrawingCaches();
            std::printf("assetgen: %d contact sheet page(s) in %s\n", pages, argv[3]);
            // Zero pages counts as failure, so an ASSET_DIR that yields no sheet gives exit code
            // 1.
            return pages > 0 ? 0 : 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "assetgen: %s\n", e.what());
            return 1;
        }
    }
    // --scale is accepted only after OUT.png and with a value. argv[5] is read only once argc is
    // known to be 7.
    if (command == "layout-preview" && (argc == 5 || (argc == 7 && std::strcmp(argv[5], "--scale") == 0))) {
        double scale = argc == 7 ? std::atof(argv[6]) : 1.0;
        // atof gives 0 for text that is not a number, so that is refused along with negative
        // scales. 4 is still accepted, 4.5 is not.
        if (scale <= 0 || scale > 4) {
            return usage();
        }
        try {
            assetgen::writeLayoutPreview(argv[2], argv[3], argv[4], scale);
            assetgen::releaseDrawingCaches();
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "assetgen: %s\n", e.what());
            return 1;
        }
    }
    return usage();
}
