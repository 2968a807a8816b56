// The log as the window loads it: from a file, with the percents of loaded
// rows left there and read back later, while another program may rewrite
// the file in between. Whatever the bytes and the rewrite, the series must
// hold exactly what the loader read, and a percent read back after the
// rewrite is either the one loaded or NaN, with the change reported.
//
// Input: two bytes of where the log ends, one byte of how it is changed
// (overwritten in place at an offset, cut, or grown), then the log, then the
// bytes of the change.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/sample_series.h"
#include "core/battery_log.h"

namespace {

struct Sample {
    std::int64_t time;
    double percent;
    std::uint8_t state;
};

struct PlainSink : cellora::SampleSink {
    std::vector<Sample> samples;
    void append_sample(cellora::LocalTime time, double percent, std::uint8_t state) override {
        samples.push_back({time.us, percent, state});
    }
};

const std::filesystem::path& log_path() {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("cellora-fuzz-log-" + std::to_string(::getpid()) + ".csv");
    return path;
}

void write_file(std::string_view bytes) {
    std::ofstream(log_path(), std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void change_file(std::uint8_t how, std::string_view log, std::string_view change) {
    const std::size_t at =
        change.empty() ? 0 : static_cast<std::uint8_t>(change[0]) * log.size() / 256;
    const std::string_view bytes = change.empty() ? change : change.substr(1);
    switch (how % 3) {
    case 0: { // written over in place, as an editor saving into the same file
        std::fstream file(log_path(), std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(static_cast<std::streamoff>(at));
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        break;
    }
    case 1: // cut short, as a rotation that truncates
        std::filesystem::resize_file(log_path(), at);
        break;
    default: // grown, as by our own writer or another program's
        std::ofstream(log_path(), std::ios::binary | std::ios::app)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 3, size - 3);
    const std::size_t split = std::min<std::size_t>(data[0] | (data[1] << 8), input.size());
    const std::string_view log = input.substr(0, split);
    const std::string_view change = input.substr(split);

    PlainSink expected;
    cellora::load_history_from_bytes(log, expected);

    write_file(log);
    cellora::SampleSeries series;
    if (cellora::load_history_from_csv(log_path(), series) != expected.samples.size()) std::abort();
    if (series.size() != expected.samples.size()) std::abort();
    for (std::size_t i = 0; i < series.size(); ++i) {
        const Sample& e = expected.samples[i];
        if (series.time(i).us != e.time || series.percent(i) != e.percent ||
            series.state(i) != e.state)
            std::abort();
    }

    change_file(data[2], log, change);
    bool missing = false;
    for (std::size_t i = 0; i < series.size(); ++i) {
        const double percent = series.percent(i);
        if (std::isnan(percent))
            missing = true;
        else if (percent != expected.samples[i].percent)
            std::abort(); // never a wrong number
    }
    if (missing && !series.log_changed()) std::abort();
    return 0;
}
