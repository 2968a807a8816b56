#pragma once
// What the log's tests share: a sink that keeps what the loader hands it,
// and the folder of fixture files.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/local_time.h"
#include "core/sample_sink.h"

namespace cellora::testing {

struct Sample {
    CivilTime time;
    double percent;
    int state;
    bool operator==(const Sample&) const = default;
};

struct CollectingSink : SampleSink {
    std::vector<Sample> samples;
    void append_sample(LocalTime time, double percent, std::uint8_t state) override {
        samples.push_back({to_civil(time), percent, state});
    }
};

inline std::filesystem::path fixture(const char* name) {
    return std::filesystem::path(CELLORA_TEST_DATA) / name;
}

} // namespace cellora::testing
