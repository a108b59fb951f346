#pragma once
// Skeleton files for the toolkit's tests: the runtime's two-bone fixture, and a scratch folder for
// files a test writes (broken ones, late ones).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/base/FileUtils.h"

namespace hospital::test {

// An asset root of its own per process and name, holding the two-bone fixture as "two_bones.json"
// and "two_bones.atlas"; removed again at the end.
class ScratchAssets {
public:
    explicit ScratchAssets(const std::string& name)
        : m_path(std::filesystem::temp_directory_path() /
                 ("skeleton-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(m_path);
        for (const char* file : {"two_bones.json", "two_bones.atlas"}) {
            std::filesystem::copy_file(std::string(HOSPITAL_TEST_DATA) + "/skeleton/" + file, m_path / file,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        eng::FileUtils::instance().setAssetRoot(m_path.string());
    }
    ~ScratchAssets() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    // Writes a file under the root; returns its asset name.
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(m_path / name, std::ios::binary) << text;
        return name;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(m_path / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path m_path;
};

}  // namespace hospital::test
