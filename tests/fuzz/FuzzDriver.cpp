// Runs a libFuzzer entry point without libFuzzer: every file of the corpus folders given on the
// command line, then a fixed set of pseudo-random inputs (the same on every run).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <vector>

// Supplied by the fuzz target linked with this driver.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    size_t runs = 0;
    std::vector<std::vector<uint8_t>> seeds;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        // A missing folder is skipped without a message.
        if (!std::filesystem::exists(p)) continue;
        for (const auto& e : std::filesystem::recursive_directory_iterator(p)) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            // Each corpus file is kept as a seed for the mutation runs.
            seeds.push_back(std::move(bytes));
            ++runs;
        }
    }
    // The fixed seed makes the 20000 inputs the same on every run.
    std::mt19937 rng(12345);
    for (int n = 0; n < 20000; ++n) {
        std::vector<uint8_t> buf;
        // Even rounds mutate a random seed when there is one; other rounds use 0 to 511 random
        // bytes.
        if (!seeds.empty() && n % 2 == 0) {
            buf = seeds[rng() % seeds.size()];
            const int edits = 1 + rng() % 8;
            // Erasing can empty the buffer, which ends the edits early.
            for (int k = 0; k < edits && !buf.empty(); ++k) {
                switch (rng() % 3) {
                    case 0: buf[rng() % buf.size()] = static_cast<uint8_t>(rng()); break;
                    case 1: buf.erase(buf.begin() + rng() % buf.size()); break;
                    // The insert position may equal the size, so a byte can be appended.
                    default: buf.insert(buf.begin() + rng() % (buf.size() + 1), static_cast<uint8_t>(rng()));
                }
            }
        } else {
            buf.resize(rng() % 512);
            for (auto& b : buf) b = static_cast<uint8_t>(rng());
        }
        LLVMFuzzerTestOneInput(buf.data(), buf.size());
        ++runs;
    }
    // Reaching here means no input made the target abort or crash.
    std::cout << "fuzz driver: " << runs << " inputs, no crash\n";
    return 0;
}
