#pragma once
// Tiny sounds made at test time, so no binary fixture lives in the repository.
#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// 16-bit mono PCM WAV of a 440 Hz tone.
std::vector<uint8_t> makeWav(double seconds, int sampleRate = 22050);
// The same tone through the MP3 encoder.
std::vector<uint8_t> makeMp3(double seconds, int sampleRate = 22050);

// A fresh folder under the temporary directory, removed on destruction; set as the asset root.
class AssetFolder {
public:
    AssetFolder();
    ~AssetFolder();
    AssetFolder(const AssetFolder&) = delete;
    AssetFolder& operator=(const AssetFolder&) = delete;

    void write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace fixtures
