// Any bytes at all: the loader must neither crash nor hand over a sample that
// the log could not have meant.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/battery_log.h"

namespace {

struct CheckingSink : cellora::SampleSink {
    std::size_t count = 0;
    void append_sample(cellora::LocalTime, double percent, std::uint8_t state) override {
        if (!std::isfinite(percent) || state > 1) std::abort();
        ++count;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckingSink sink;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (cellora::load_history_from_bytes(bytes, sink) != sink.count) std::abort();
    return 0;
}
