// Any bytes at all: the loader must neither crash nor hand over a sample that
// the log could not have meant, and its shortcuts must agree with the
// general reader.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/battery_log.h"

namespace {

struct CheckingSink : cellora::SampleSink {
    std::vector<std::tuple<std::int64_t, double, std::uint8_t>> samples;
    void append_sample(cellora::LocalTime time, double percent, std::uint8_t state) override {
        if (!std::isfinite(percent) || state > 1) std::abort();
        samples.emplace_back(time.us, percent, state);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckingSink fast, general;
    if (cellora::load_history_from_bytes(bytes, fast) != fast.samples.size()) std::abort();
    // The shortcuts for the writer's own rows must read exactly what the
    // general reader reads.
    cellora::load_history_from_bytes_general(bytes, general);
    if (fast.samples != general.samples) std::abort();
    return 0;
}
