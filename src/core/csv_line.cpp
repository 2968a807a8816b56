/*
 * Splits one CSV line along two paths. A line with no quote at all is cut at commas into views of
 * the line itself. Any quote sends the whole line through a four-state machine that builds each
 * field as a string in `owned`. Only once every field is finished are the views into `owned`
 * taken. `fields` then stays valid only while `line`, or `owned`, is left unchanged.
 */
#include "core/csv_line.h"

namespace cellora {

bool split_fields(std::string_view line, std::vector<std::string_view>& fields,
                  std::vector<std::string>& owned) {
    fields.clear();
    if (line.find('"') == std::string_view::npos) {
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = line.find(',', start);
            const std::size_t stop = comma == std::string_view::npos ? line.size() : comma;
            // The check is made per field, so "a,,b" gives "a", "" and "b", and an empty line
            // gives a single empty field.
            if (stop - start > FIELD_LIMIT) return false;
            fields.push_back(line.substr(start, stop - start));
            if (comma == std::string_view::npos) return true;
            start = comma + 1;
        }
    }
    owned.clear();
    // QUOTE_IN_QUOTED follows a quote inside quotes: "" appends one quote, a comma ends the field,
    // and any other character goes on as plain text, so "ab"c reads as abc.
    enum { START, PLAIN, QUOTED, QUOTE_IN_QUOTED } state = START;
    std::string field;
    for (char c : line) {
        switch (state) {
        case START:
            if (c == '"') {
                state = QUOTED;
                break;
            }
            state = PLAIN;
            [[fallthrough]];
        case PLAIN:
            if (c == ',') {
                owned.push_back(std::move(field));
                field.clear();
                state = START;
            } else {
                field += c;
            }
            break;
        case QUOTED:
            if (c == '"')
                state = QUOTE_IN_QUOTED;
            else
                field += c;
            break;
        case QUOTE_IN_QUOTED:
            if (c == '"') {
                field += c;
                state = QUOTED;
            } else if (c == ',') {
                owned.push_back(std::move(field));
                field.clear();
                state = START;
            } else {
                field += c;
                state = PLAIN;
            }
            break;
        }
        // The check runs after every character, so the split stops as soon as a field passes the
        // limit.
        if (field.size() > FIELD_LIMIT) return false;
    }
    // A line ending in QUOTE_IN_QUOTED had its quote closed and is accepted.
    if (state == QUOTED) return false;
    owned.push_back(std::move(field));
    // Views are taken only after the last push_back, so no reallocation of `owned` can leave them
    // dangling.
    for (const std::string& f : owned) fields.emplace_back(f);
    return true;
}

} // namespace cellora
