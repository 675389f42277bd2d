#include "files/circuit_file.h"

#include "circuit/complex_ops.h"
#include "circuit/network_facts.h"
#include "circuit/number_text.h"
#include "entry/conversion.h"
#include "entry/entry_fields.h"
#include "language/language.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kallistor {

namespace {

using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;

constexpr std::string_view format_name = "kallistor-circuit";

[[noreturn]] void refuse(const std::string &where, std::string_view what)
{
    std::string text = where;
    if (!text.empty())
        text += ": ";
    text += what;
    throw CircuitFileError(text);
}

// A text from the input in a message: quoted, escaped, and cut after 40 bytes, so
// that a megabyte of string does not become a megabyte of message.
std::string in_quotes(std::string_view text)
{
    constexpr std::size_t limit = 40;
    std::string cut(text.substr(0, limit));
    if (cut.size() < text.size()) {
        // Back off to a character boundary before appending the ellipsis.
        while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0U) == 0x80U)
            cut.pop_back();
        if (!cut.empty() && static_cast<unsigned char>(cut.back()) >= 0xC0U)
            cut.pop_back();
        cut += "…";
    }
    return json(cut).dump(-1, ' ', false, json::error_handler_t::replace);
}

bool is_plain_key(std::string_view key)
{
    return !key.empty() && std::ranges::all_of(key, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

std::string at_key(const std::string &where, std::string_view key)
{
    std::string path = where;
    if (!path.empty())
        path += '.';
    path += is_plain_key(key) ? std::string(key) : in_quotes(key);
    return path;
}

std::string at_index(const std::string &where, std::size_t index)
{
    return where + '[' + std::to_string(index) + ']';
}

// A place in the input: the chain of keys and indexes that leads to it, each link
// living on the stack of the code that reads that part. Its text,
// "consumer_a.polar[1][0]", is put together only for a refusal; built for every
// value read it cost a tenth of reading a circuit.
class Where {
public:
    Where() = default; // the top level
    explicit Where(std::string_view key) : kind_(Kind::key), key_(key) {}

    // The value under `key` of the object here; `key` must outlive the result.
    [[nodiscard]] Where key(std::string_view key) const { return {this, Kind::key, key, 0}; }
    // The entry `index` of the array here.
    [[nodiscard]] Where index(std::size_t index) const { return {this, Kind::index, {}, index}; }

    [[nodiscard]] bool top() const { return kind_ == Kind::top; }

    [[nodiscard]] std::string text() const
    {
        std::string path = parent_ ? parent_->text() : std::string();
        switch (kind_) {
        case Kind::key:
            return at_key(path, key_);
        case Kind::index:
            return at_index(path, index_);
        default:
            return path;
        }
    }

private:
    enum class Kind { top, key, index };

    Where(const Where *parent, Kind kind, std::string_view key, std::size_t index)
        : parent_(parent), kind_(kind), key_(key), index_(index)
    {
    }

    const Where *parent_ = nullptr;
    Kind kind_ = Kind::top;
    std::string_view key_;
    std::size_t index_ = 0;
};

[[noreturn]] void refuse(const Where &where, std::string_view what)
{
    refuse(where.text(), what);
}

// "a, b und c"
std::string listed(std::initializer_list<std::string_view> items)
{
    std::string text;
    std::size_t k = 0;
    for (const std::string_view item : items) {
        if (k + 1 == items.size() && k > 0)
            return fill_in(i18n("%1 und %2"), {text, item});
        if (k > 0)
            text += ", ";
        text += item;
        ++k;
    }
    return text;
}

// What was found instead, as the end of "gefunden wurde ...".
std::string found(const json &value)
{
    switch (value.type()) {
    case json::value_t::object:
        return i18n("ein Objekt");
    case json::value_t::array:
        return i18n("ein Array");
    case json::value_t::string:
        return fill_in(i18n("die Zeichenkette %1"),
                       {in_quotes(value.get_ref<const std::string &>())});
    case json::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
        return fill_in(i18n("die Zahl %1"), {value.dump()});
    case json::value_t::null:
        return "null";
    default:
        return i18n("ein unbekannter Wert");
    }
}

[[noreturn]] void refuse_value(const Where &where, std::string_view expected,
                               const json &value)
{
    refuse(where, fill_in(i18n("Erwartet wird %1, gefunden wurde %2."), {expected, found(value)}));
}

void expect_object(const json &value, const Where &where)
{
    if (!value.is_object())
        refuse_value(where, i18n("ein Objekt"), value);
}

// Refuses the first key of `object` that is not in `allowed`.
void check_keys(const json &object, std::initializer_list<std::string_view> allowed,
                const Where &where)
{
    for (const auto &item : object.items()) {
        if (std::ranges::find(allowed, std::string_view(item.key())) != allowed.end())
            continue;
        refuse(where.key(item.key()),
               where.top()
                   ? fill_in(i18n("Unbekannter Schlüssel; auf der obersten Ebene sind nur %1 "
                                  "zulässig."),
                             {listed(allowed)})
                   : fill_in(i18n("Unbekannter Schlüssel; in %1 sind nur %2 zulässig."),
                             {where.text(), listed(allowed)}));
    }
}

const json &expect_array(const json &value, std::size_t size, const Where &where)
{
    if (value.is_array() && value.size() == size)
        return value;
    // Put together only for a refusal: a circuit reads a dozen arrays.
    const std::string expected = fill_in(i18n("ein Array mit %1 Einträgen"), {std::to_string(size)});
    if (!value.is_array())
        refuse_value(where, expected, value);
    refuse(where, fill_in(i18n("Erwartet wird %1, es hat aber %2."),
                          {expected, std::to_string(value.size())}));
}

// The number as the user would type it into the field. JSON numbers arrive as
// integers or doubles; a double is written as its shortest decimal text, which is the
// decimal that was written in the input whenever that has at most 15 significant
// digits. The field then reads that text at extended precision, so "0.1" meets a
// bound of 0.1 exactly.
std::string number_text(const json &value, const Where &where)
{
    std::array<char, 64> buffer{};
    std::to_chars_result written{};
    if (value.is_number_unsigned())
        written =
            std::to_chars(buffer.data(), buffer.data() + buffer.size(), value.get<std::uint64_t>());
    else if (value.is_number_integer())
        written =
            std::to_chars(buffer.data(), buffer.data() + buffer.size(), value.get<std::int64_t>());
    else if (value.is_number_float())
        written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value.get<double>());
    else
        refuse_value(where, i18n("eine Zahl"), value);
    return {buffer.data(), written.ptr};
}

// The value of a whole number, written as 3 or as 3.0 (JSON does not tell them
// apart); nothing for any other value.
std::optional<std::int64_t> whole_number(const json &value)
{
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <=
                       static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::optional<std::int64_t>(value.get<std::int64_t>())
                   : std::nullopt;
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double x = value.get<double>();
        // Outside +-2^53 every double is whole, but no version or count is that large.
        if (std::trunc(x) == x && std::fabs(x) <= 9007199254740992.0)
            return static_cast<std::int64_t>(x);
    }
    return std::nullopt;
}

bool expect_boolean(const json &value, const Where &where)
{
    if (!value.is_boolean())
        refuse_value(where, i18n("true oder false"), value);
    return value.get<bool>();
}

const std::string &expect_string(const json &value, std::string_view expected,
                                 const Where &where)
{
    if (!value.is_string())
        refuse_value(where, expected, value);
    return value.get_ref<const std::string &>();
}

struct PresetName {
    std::string_view name;
    SourcePreset preset;
};

// The window's spellings first: the writer takes the first name of a preset.
constexpr std::array<PresetName, 7> preset_names{{
    {"230,00 V", SourcePreset::volts_230},
    {"230,94 V", SourcePreset::volts_230_94},
    {"Speziell", SourcePreset::free},
    {"230", SourcePreset::volts_230},
    {"230.00 V", SourcePreset::volts_230},
    {"230.94 V", SourcePreset::volts_230_94},
    {"free", SourcePreset::free},
}};

std::string_view preset_name(SourcePreset preset)
{
    return std::ranges::find(preset_names, preset, &PresetName::preset)->name;
}

struct Conductor {
    std::string_view key;
    std::string_view re_field;
    std::string_view im_field;
};

constexpr std::array<Conductor, 4> line_conductors{{
    {"Z_L1", "E_zl1re", "E_zl1im"},
    {"Z_L2", "E_zl2re", "E_zl2im"},
    {"Z_L3", "E_zl3re", "E_zl3im"},
    {"Z_N", "E_znre", "E_znim"},
}};

constexpr std::array<std::string_view, 5> kind_keys{"impedances", "polar", "series_rl",
                                                    "capacitances", "motor"};

// Input application for one circuit, through the window's field commits.
class InputApplier {
public:
    explicit InputApplier(Calculator &calculator) : calculator_(calculator) {}

    void apply(const json &input)
    {
        if (!input.is_object())
            refuse("", fill_in(i18n("Die Eingabe muss ein JSON-Objekt sein, gefunden wurde %1."),
                               {found(input)}));
        // Format and version first: a foreign or newer file says so rather than
        // stumbling over a key this version does not know.
        if (const auto it = input.find("format"); it != input.end())
            check_format(*it);
        if (const auto it = input.find("version"); it != input.end())
            check_version(*it);
        check_keys(input,
                   {"format", "version", "sources", "line", "consumer_a", "consumer_b", "display"},
                   Where());
        if (const auto it = input.find("sources"); it != input.end())
            apply_sources(*it);
        if (const auto it = input.find("line"); it != input.end())
            apply_line(*it);
        if (const auto it = input.find("consumer_a"); it != input.end())
            apply_consumer(*it, ConsumerId::A, Where("consumer_a"));
        if (const auto it = input.find("consumer_b"); it != input.end())
            apply_consumer(*it, ConsumerId::B, Where("consumer_b"));
        if (const auto it = input.find("display"); it != input.end())
            apply_display(*it);
    }

private:
    static void check_format(const json &format)
    {
        if (format.is_string() && format.get_ref<const std::string &>() == format_name)
            return;
        refuse("format", fill_in(i18n("Dies ist keine Schaltungsdatei von Kallistor: erwartet wird "
                                      "\"%1\", gefunden wurde %2."),
                                 {format_name, found(format)}));
    }

    static void check_version(const json &version)
    {
        const std::optional<std::int64_t> number = whole_number(version);
        if (number == circuit_file_version)
            return;
        const std::string known = std::to_string(circuit_file_version);
        // A whole number beyond int64 is a newer version too.
        const bool newer =
            (number && *number > circuit_file_version) || (version.is_number_unsigned() && !number);
        if (newer)
            refuse("version",
                   fill_in(i18n("Die Datei ist in Version %1 des Formats geschrieben; dieses "
                                "Programm kennt nur Version %2 und kann diese Version nicht lesen."),
                           {version.dump(), known}));
        refuse_value(Where("version"), fill_in(i18n("die Formatversion %1"), {known}), version);
    }

    // Commits `value` as the text of the edit field `field`; a refusal carries the
    // window's message under the JSON path (the field's name means nothing here).
    void commit(std::string_view field, const json &value, const Where &where)
    {
        // The file has no fields to show the stored value's text in.
        const CommitResult result =
            calculator_.commit(field, number_text(value, where), FieldTexts::skipped);
        if (result.refused()) {
            std::string message = result.message;
            std::ranges::replace(message, '\r', '\n');
            refuse(where, message);
        }
        if (result.status != CommitStatus::stored)
            throw std::logic_error("the field " + std::string(field) + " stores nothing");
    }

    void apply_sources(const json &sources)
    {
        const Where where("sources");
        expect_object(sources, where);
        check_keys(sources, {"preset", "U_q"}, where);
        if (const auto it = sources.find("preset"); it != sources.end())
            apply_preset(*it, where.key("preset"));

        const auto it = sources.find("U_q");
        if (it == sources.end())
            return;
        const Where u_where = where.key("U_q");
        // A preset disables the source fields and writes its own values at every redraw.
        if (calculator_.circuit().preset != SourcePreset::free)
            refuse(u_where, i18n("Quellenspannungen lassen sich nur mit \"preset\": \"Speziell\" "
                                 "eingeben; jede andere Vorgabe setzt ihre eigenen Werte."));
        static constexpr std::array<std::string_view, 3> magnitude_fields{"E_u1", "E_u2", "E_u3"};
        static constexpr std::array<std::string_view, 3> angle_fields{"E_p1", "E_p2", "E_p3"};
        const json &values = expect_array(*it, 3, u_where);
        for (std::size_t k = 0; k < 3; ++k) {
            const Where pair_where = u_where.index(k);
            const json &pair = expect_array(values[k], 2, pair_where);
            commit(magnitude_fields[k], pair[0], pair_where.index(0));
            commit(angle_fields[k], pair[1], pair_where.index(1));
        }
    }

    void apply_preset(const json &value, const Where &where)
    {
        const std::string_view expected = i18n("\"230,00 V\", \"230,94 V\" oder \"Speziell\"");
        const std::string &name = expect_string(value, expected, where);
        const auto it = std::ranges::find(preset_names, name, &PresetName::name);
        if (it == preset_names.end())
            refuse_value(where, expected, value);
        calculator_.choose_preset(it->preset);
        // The window sets up the source fields right after the choice.
        calculator_.set_up_sources();
        // Choosing a preset switches the display back to magnitude and angle.
        calculator_.set_display_polar(true);
    }

    void apply_line(const json &line)
    {
        const Where where("line");
        expect_object(line, where);
        check_keys(line, {"conductors", "ideal", "Z_L1", "Z_L2", "Z_L3", "Z_N", "opened"}, where);

        bool set_up = false;
        if (const auto it = line.find("conductors"); it != line.end()) {
            const std::int64_t conductors = whole_number(*it).value_or(0);
            if (conductors != 3 && conductors != 4)
                refuse_value(where.key("conductors"), i18n("3 oder 4"), *it);
            calculator_.set_three_wire(conductors == 3);
            set_up = true;
        }
        if (const auto it = line.find("ideal"); it != line.end()) {
            calculator_.set_ideal_line(expect_boolean(*it, where.key("ideal")));
            set_up = true;
        }
        // The window sets up the line fields after either choice: an ideal line has
        // no impedances; the neutral conductor's survives while the line has three
        // conductors.
        if (set_up)
            calculator_.set_up_line();

        for (const Conductor &conductor : line_conductors) {
            const auto it = line.find(conductor.key);
            if (it == line.end())
                continue;
            const Where z_where = where.key(conductor.key);
            // The window hides the impedance fields of an ideal line and zeroes them.
            if (calculator_.circuit().ideal_line)
                refuse(z_where, i18n("Leitungsimpedanzen gibt es nur bei einer realen Leitung "
                                     "(\"ideal\": false)."));
            const json &pair = expect_array(*it, 2, z_where);
            commit(conductor.re_field, pair[0], z_where.index(0));
            commit(conductor.im_field, pair[1], z_where.index(1));
        }

        if (const auto it = line.find("opened"); it != line.end())
            apply_opened(*it, where.key("opened"));
    }

    void apply_opened(const json &opened, const Where &where)
    {
        if (!opened.is_array())
            refuse_value(where, i18n("ein Array der aufgetrennten Leiter"), opened);
        OpenedConductors boxes;
        for (std::size_t k = 0; k < opened.size(); ++k) {
            const std::string_view expected = i18n("\"L1\", \"L2\", \"L3\" oder \"N\"");
            const std::string &name = expect_string(opened[k], expected, where.index(k));
            if (name == "L1")
                boxes.L1 = true;
            else if (name == "L2")
                boxes.L2 = true;
            else if (name == "L3")
                boxes.L3 = true;
            else if (name == "N")
                boxes.N = true;
            else
                refuse_value(where.index(k), expected, opened[k]);
        }
        // As the check boxes' handler: consumer B, cut off from every outer
        // conductor, no longer holds the calculation back.
        calculator_.open_conductors(boxes);
    }

    void apply_consumer(const json &consumer, ConsumerId id, const Where &where)
    {
        expect_object(consumer, where);
        check_keys(consumer,
                   {"structure", "impedances", "polar", "series_rl", "capacitances", "motor"},
                   where);

        if (const auto it = consumer.find("structure"); it != consumer.end()) {
            const std::string_view expected = i18n("\"star\" oder \"delta\"");
            const std::string &structure = expect_string(*it, expected, where.key("structure"));
            if (structure != "star" && structure != "delta")
                refuse_value(where.key("structure"), expected, *it);
            switch_structure(id, structure == "star");
        }

        std::string_view kind_key;
        for (const std::string_view key : kind_keys) {
            if (!consumer.contains(key))
                continue;
            if (!kind_key.empty())
                refuse(where, fill_in(i18n("Zwei Eingabearten angegeben, \"%1\" und \"%2\"; ein "
                                           "Verbraucher wird auf genau eine Art eingegeben."),
                                      {kind_key, key}));
            kind_key = key;
        }
        if (kind_key.empty())
            refuse(where, i18n("Keine Eingabeart angegeben; erwartet wird genau eine von "
                               "\"impedances\", \"polar\", \"series_rl\", \"capacitances\" oder "
                               "\"motor\"."));

        const json &values = consumer.at(kind_key);
        const Where values_where = where.key(kind_key);
        const std::string prefix =
            std::string("E_") + static_cast<char>(facts_of(id).letter - 'A' + 'a');
        if (kind_key == "motor") {
            enter_motor(id, values, values_where, prefix);
        } else if (kind_key == "capacitances") {
            start(id, 4);
            const json &capacitances = expect_array(values, 3, values_where);
            for (std::size_t k = 0; k < 3; ++k)
                commit(prefix + "4_" + std::to_string(k + 1), capacitances[k],
                       values_where.index(k));
        } else {
            const int kind = kind_key == "impedances" ? 1 : kind_key == "polar" ? 2 : 3;
            start(id, kind);
            const json &rows = expect_array(values, 3, values_where);
            for (std::size_t row = 0; row < 3; ++row) {
                const Where row_where = values_where.index(row);
                const json &pair = expect_array(rows[row], 2, row_where);
                const std::string field =
                    prefix + std::to_string(kind) + '_' + std::to_string(row + 1);
                commit(field + '1', pair[0], row_where.index(0));
                commit(field + '2', pair[1], row_where.index(1));
            }
        }
        calculator_.convert(id);
    }

    // A missing cos_phi or eta keeps the start value of the entry (0.9 and 0.8).
    void enter_motor(ConsumerId id, const json &motor, const Where &where,
                     const std::string &prefix)
    {
        expect_object(motor, where);
        const bool electrical = motor.contains("P_el");
        const bool mechanical = motor.contains("P_mech");
        if (electrical && mechanical)
            refuse(where, i18n("\"P_el\" und \"P_mech\" zugleich angegeben; ein Motor wird "
                               "entweder mit seiner elektrischen oder mit seiner mechanischen "
                               "Leistung eingegeben."));
        if (!electrical && !mechanical)
            refuse(where, i18n("Die Leistung fehlt: erwartet wird \"P_el\" (elektrisch) oder "
                               "\"P_mech\" (mechanisch), in kW."));
        if (electrical) {
            if (motor.contains("eta"))
                refuse(where.key("eta"),
                       i18n("Ein Wirkungsgrad gehört nur zur mechanischen Leistung \"P_mech\"; "
                            "mit \"P_el\" sind nur P_el und cos_phi zulässig."));
            check_keys(motor, {"P_el", "cos_phi"}, where);
            start(id, 5);
            commit(prefix + "5_1", motor.at("P_el"), where.key("P_el"));
            if (motor.contains("cos_phi"))
                commit(prefix + "5_2", motor.at("cos_phi"), where.key("cos_phi"));
        } else {
            check_keys(motor, {"P_mech", "cos_phi", "eta"}, where);
            start(id, 6);
            commit(prefix + "6_1", motor.at("P_mech"), where.key("P_mech"));
            if (motor.contains("cos_phi"))
                commit(prefix + "6_2", motor.at("cos_phi"), where.key("cos_phi"));
            if (motor.contains("eta"))
                commit(prefix + "6_3", motor.at("eta"), where.key("eta"));
        }
    }

    void start(ConsumerId id, int kind) { calculator_.start_entry(id, kind, FieldTexts::skipped); }

    // The structure radio group: only a change of selection resets the consumer.
    void switch_structure(ConsumerId id, bool star)
    {
        if (calculator_.circuit()[id].star != star)
            calculator_.switch_structure(id, star);
    }

    void apply_display(const json &display)
    {
        const std::string_view expected = i18n("\"polar\" oder \"rect\"");
        const std::string &mode = expect_string(display, expected, Where("display"));
        if (mode != "polar" && mode != "rect")
            refuse_value(Where("display"), expected, display);
        calculator_.set_display_polar(mode == "polar");
    }

    Calculator &calculator_;
};

// The number after `label` in nlohmann's message ("... at line 3, column 7: ..."),
// or 0.
std::size_t number_after(std::string_view text, std::string_view label)
{
    const std::size_t at = text.find(label);
    if (at == std::string_view::npos)
        return 0;
    const char *first = text.data() + at + label.size();
    std::size_t number = 0;
    std::from_chars(first, text.data() + text.size(), number);
    return number;
}

// The text between `label` and the next `close` in nlohmann's message, or nothing.
std::string_view text_after(std::string_view text, std::string_view label, char close)
{
    const std::size_t at = text.find(label);
    if (at == std::string_view::npos)
        return {};
    const std::size_t first = at + label.size();
    const std::size_t end = text.find(close, first);
    return end == std::string_view::npos ? text.substr(first) : text.substr(first, end - first);
}

// nlohmann's parse errors in German, with its position of the fault.
[[noreturn]] void refuse_unreadable(const json::exception &error)
{
    const std::string_view what = error.what();
    if (const std::string_view number = text_after(what, "number overflow parsing '", '\'');
        !number.empty())
        throw CircuitFileError(fill_in(i18n("Die Eingabe ist kein lesbares JSON: Die Zahl %1 ist "
                                            "zu groß."),
                                       {number.substr(0, 40)}));
    const std::size_t line = number_after(what, " at line ");
    const std::size_t column = number_after(what, ", column ");
    // "last read" quotes the input around the fault, with control characters as <U+000A>.
    const std::string_view last = text_after(what, "last read: '", '\'');
    const std::string quoted = last.empty() ? std::string() : in_quotes(last);
    const std::string line_text = std::to_string(line);
    const std::string column_text = std::to_string(column);
    if (line > 0 && !last.empty())
        throw CircuitFileError(fill_in(i18n("Die Eingabe ist kein lesbares JSON: Fehler in Zeile "
                                            "%1, Spalte %2 (zuletzt gelesen: %3)."),
                                       {line_text, column_text, quoted}));
    if (line > 0)
        throw CircuitFileError(fill_in(i18n("Die Eingabe ist kein lesbares JSON: Fehler in Zeile "
                                            "%1, Spalte %2."),
                                       {line_text, column_text}));
    if (!last.empty())
        throw CircuitFileError(fill_in(i18n("Die Eingabe ist kein lesbares JSON (zuletzt gelesen: "
                                            "%1)."),
                                       {quoted}));
    throw CircuitFileError(i18n("Die Eingabe ist kein lesbares JSON."));
}

// JSON ends at a NUL byte for nlohmann's parser, which would take "{}\0anything"
// as "{}": refuse the byte itself, by its place (line and column counted from 1, in
// bytes like the parser's).
void refuse_nul(std::string_view text)
{
    const std::size_t at = text.find('\0');
    if (at == std::string_view::npos)
        return;
    const std::string_view before = text.substr(0, at);
    const std::size_t line = 1 + static_cast<std::size_t>(std::ranges::count(before, '\n'));
    const std::size_t line_start = before.rfind('\n');
    const std::size_t column = line_start == std::string_view::npos ? at + 1 : at - line_start;
    throw CircuitFileError(fill_in(i18n("Die Eingabe ist kein lesbares JSON: Fehler in Zeile %1, "
                                        "Spalte %2 (ein Nullbyte; eine Schaltungsdatei ist Text)."),
                                   {std::to_string(line), std::to_string(column)}));
}

// Builds the document as nlohmann's parser would and refuses a key that an object
// holds twice (nlohmann keeps the last, so one of two typed values would be dropped
// unseen), naming it by its JSON path at any depth. Only the containers still open
// are kept, as pointers into the document; the path is put together only for that
// message: kept per open container it would cost memory growing with the square of
// the depth (gigabytes for a few hundred kilobytes of "[[[[..."). Receiving the
// parser's events directly, rather than through a callback that sees every value as
// a document of its own, halves the time to read a circuit.
class CheckedDocument {
public:
    explicit CheckedDocument(json &root) : root_(root) {}

    bool null() { return place(json(nullptr)); }
    bool boolean(bool value) { return place(json(value)); }
    bool number_integer(json::number_integer_t value) { return place(json(value)); }
    bool number_unsigned(json::number_unsigned_t value) { return place(json(value)); }
    bool number_float(json::number_float_t value, const std::string & /*text*/)
    {
        return place(json(value));
    }
    bool string(std::string &value) { return place(json(std::move(value))); }
    bool binary(json::binary_t &value) { return place(json(std::move(value))); }

    bool start_object(std::size_t /*size*/)
    {
        place(json(json::value_t::object));
        open_.push_back(placed_);
        return true;
    }
    bool start_array(std::size_t /*size*/)
    {
        place(json(json::value_t::array));
        open_.push_back(placed_);
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string &key)
    {
        auto &object = open_.back()->get_ref<json::object_t &>();
        // try_emplace leaves the key alone when it is there already.
        const auto [entry, added] = object.try_emplace(std::move(key));
        if (!added)
            refuse(path_of(key),
                   i18n("Der Schlüssel steht doppelt im Objekt; jeder Schlüssel darf nur "
                        "einmal vorkommen."));
        next_value_ = &entry->second;
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t /*position*/, const std::string & /*token*/,
                     const Exception &error)
    {
        throw error;
    }

private:
    // Puts `value` where the document expects its next value.
    bool place(json &&value)
    {
        if (open_.empty()) {
            root_ = std::move(value);
            placed_ = &root_;
        } else if (open_.back()->is_array()) {
            auto &array = open_.back()->get_ref<json::array_t &>();
            placed_ = &array.emplace_back(std::move(value));
        } else {
            *next_value_ = std::move(value);
            placed_ = next_value_;
        }
        return true;
    }

    bool close()
    {
        open_.pop_back();
        return true;
    }

    // The path of `key` in the innermost open object. Each open container sits in
    // its parent as the parent's last entry (an array) or under the key whose value
    // it is (an object).
    [[nodiscard]] std::string path_of(std::string_view key) const
    {
        std::string path;
        for (std::size_t k = 0; k + 1 < open_.size(); ++k) {
            const json *child = open_[k + 1];
            if (open_[k]->is_array()) {
                path = at_index(path, open_[k]->size() - 1);
                continue;
            }
            for (const auto &[name, value] : open_[k]->get_ref<const json::object_t &>()) {
                if (&value == child) {
                    path = at_key(path, name);
                    break;
                }
            }
        }
        return at_key(path, key);
    }

    json &root_;
    std::vector<json *> open_;    // the containers not yet closed, outermost first
    json *next_value_ = nullptr;  // in the innermost object: the value of the latest key
    json *placed_ = nullptr;      // the value placed last
};

// Writing.

std::string shortest(double value)
{
    if (!std::isfinite(value))
        return "null"; // no stored value is, but the file stays JSON whatever happens
    // nlohmann reads "-0" as the integer 0, "-0.0" as the double -0.
    if (value == 0 && std::signbit(value))
        return "-0.0";
    std::array<char, 32> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return {buffer.data(), written.ptr};
}

// A typed value was read from its decimal at extended precision. The double nearest
// that value is mostly the double nearest the decimal, whose shortest text is the
// decimal; but the second rounding can cross a midpoint and land on its neighbour,
// whose shortest text has 17 digits. So the nearest double and its two neighbours
// are tried, and the first whose shortest text the field reads as `reads_back`
// accepts is taken.
template <class ReadsBack>
std::optional<double> double_reading_back(Real value, ReadsBack reads_back)
{
    const double nearest = static_cast<double>(value);
    for (const double candidate :
         {nearest, std::nextafter(nearest, -HUGE_VAL), std::nextafter(nearest, HUGE_VAL)}) {
        const ParsedNumber parsed = parse_number(shortest(candidate));
        if (parsed.status == ParseStatus::ok && reads_back(parsed.value))
            return candidate;
    }
    return std::nullopt;
}

// The double a stored value is written as: the one that reads back as the value,
// else the nearest.
double file_double(Real value)
{
    return double_reading_back(value, [value](Real read) { return read == value; })
        .value_or(static_cast<double>(value));
}

// Whether `value` comes back unchanged through the file.
bool survives_file(Real value)
{
    return double_reading_back(value, [value](Real read) { return read == value; }).has_value();
}

ordered_json number(Real value)
{
    return file_double(value);
}

ordered_json pair(Real first, Real second)
{
    return ordered_json::array({number(first), number(second)});
}

// A source angle is stored normalised to -180 ... 180 degrees: 315.691 typed is
// stored as 315.691 - 360, which no double reproduces. Of the angles within the
// field's -360 ... 360 that name the same direction, the first that reads back
// (through the same normalisation) as the stored value is written, so a typed angle
// comes back as typed.
double source_angle(Real stored)
{
    const auto reads_back = [stored](Real read) {
        return std::fabs(read) <= 360 && normalize_angle(read) == stored;
    };
    for (const Real candidate : {stored, stored + 360, stored - 360}) {
        if (const std::optional<double> angle = double_reading_back(candidate, reads_back))
            return *angle;
    }
    return file_double(stored);
}

ordered_json source_json(const Polar &source)
{
    return ordered_json::array({number(source.abs), source_angle(source.deg)});
}

ordered_json complex_json(const Complex &z)
{
    return pair(z.re, z.im);
}

// Whether the conversion of `kind` gives exactly the impedances in use. On success
// `entries` holds the record as that conversion leaves it (a missing capacitance
// raised to the floor).
bool converts_to_impedances(const Consumer &consumer, const TypedPolar &polar, int kind,
                            ConsumerEntries &entries)
{
    ConsumerEntries trial = consumer.entries[consumer.structure()];
    const std::array<Complex, 3> Z =
        equivalent_impedances(kind, consumer.star, angular_frequency, consumer.Z(), polar, trial);
    for (std::size_t k = 0; k < 3; ++k) {
        if (!(Z[k].re == consumer.Z()[k].re && Z[k].im == consumer.Z()[k].im))
            return false;
    }
    entries = trial;
    return true;
}

// The kind a consumer with no entry running is written in (see the header).
int written_kind(const Consumer &consumer, const TypedPolar &polar, ConsumerEntries &entries)
{
    if (consumer.kind >= 2 && consumer.kind <= 6 &&
        converts_to_impedances(consumer, polar, consumer.kind, entries))
        return consumer.kind;
    const bool plain = std::ranges::all_of(
        consumer.Z(), [](const Complex &z) { return survives_file(z.re) && survives_file(z.im); });
    if (plain)
        return 1;
    for (int kind = 2; kind <= 6; ++kind) {
        if (converts_to_impedances(consumer, polar, kind, entries))
            return kind;
    }
    return 1;
}

ordered_json consumer_json(const Circuit &circuit, const EntrySessions &sessions, ConsumerId id)
{
    const Consumer &consumer = circuit[id];
    const ConsumerEntrySession &session = sessions[id];
    const TypedPolar &polar = session.polar[consumer.structure()];
    ConsumerEntries entries = consumer.entries[consumer.structure()];
    const int kind = session.kind != 0 ? session.kind : written_kind(consumer, polar, entries);

    ordered_json out;
    out["structure"] = consumer.star ? "star" : "delta";
    ordered_json rows = ordered_json::array();
    switch (kind) {
    case 2:
        for (std::size_t k = 0; k < 3; ++k)
            rows.push_back(pair(polar.Z_abs[k], polar.Z_deg[k]));
        out["polar"] = rows;
        break;
    case 3:
        for (std::size_t k = 0; k < 3; ++k)
            rows.push_back(pair(entries.Rs[k], entries.Ls[k]));
        out["series_rl"] = rows;
        break;
    case 4:
        for (std::size_t k = 0; k < 3; ++k)
            rows.push_back(number(entries.C[k]));
        out["capacitances"] = rows;
        break;
    case 5:
        out["motor"] = {{"P_el", number(entries.P_el)}, {"cos_phi", number(entries.cos_phi)}};
        break;
    case 6:
        out["motor"] = {{"P_mech", number(entries.P_mech)},
                        {"cos_phi", number(entries.cos_phi)},
                        {"eta", number(entries.eta)}};
        break;
    default:
        for (const Complex &z : consumer.Z())
            rows.push_back(complex_json(z));
        out["impedances"] = rows;
        break;
    }
    return out;
}

ordered_json ordered_circuit_json(const Calculator &calculator)
{
    const Circuit &circuit = calculator.circuit();
    ordered_json file;
    file["format"] = format_name;
    file["version"] = circuit_file_version;

    ordered_json &sources = file["sources"];
    sources["preset"] = preset_name(circuit.preset);
    if (circuit.preset == SourcePreset::free)
        sources["U_q"] = {source_json(circuit.U_q1), source_json(circuit.U_q2),
                          source_json(circuit.U_q3)};

    ordered_json &line = file["line"];
    line["conductors"] = circuit.three_wire ? 3 : 4;
    line["ideal"] = circuit.ideal_line;
    if (!circuit.ideal_line) {
        line["Z_L1"] = complex_json(circuit.Z_L1);
        line["Z_L2"] = complex_json(circuit.Z_L2);
        line["Z_L3"] = complex_json(circuit.Z_L3);
        line["Z_N"] = complex_json(circuit.Z_N);
    }
    ordered_json opened = ordered_json::array();
    const OpenedConductors &boxes = circuit.opened;
    for (const auto &[is_open, name] : {std::pair{boxes.L1, "L1"}, std::pair{boxes.L2, "L2"},
                                        std::pair{boxes.L3, "L3"}, std::pair{boxes.N, "N"}}) {
        if (is_open)
            opened.push_back(name);
    }
    line["opened"] = opened;

    file["consumer_a"] = consumer_json(circuit, calculator.sessions(), ConsumerId::A);
    file["consumer_b"] = consumer_json(circuit, calculator.sessions(), ConsumerId::B);
    file["display"] = circuit.display_polar ? "polar" : "rect";
    return file;
}

// Arrays without objects inside ([re, im], [[abs, deg], ...]) stay on one line.
bool is_flat(const ordered_json &value)
{
    return std::ranges::none_of(value, [](const ordered_json &element) {
        return element.is_object() || (element.is_array() && !is_flat(element));
    });
}

void print(const ordered_json &value, std::size_t indent, std::string &out)
{
    constexpr std::size_t step = 2;
    if (value.is_number_float()) {
        out += shortest(value.get<double>());
    } else if (value.is_array() && (value.empty() || is_flat(value))) {
        out += '[';
        for (std::size_t k = 0; k < value.size(); ++k) {
            if (k > 0)
                out += ", ";
            print(value[k], indent, out);
        }
        out += ']';
    } else if (value.is_structured() && !value.empty()) {
        const bool object = value.is_object();
        out += object ? "{\n" : "[\n";
        std::size_t k = 0;
        for (const auto &item : value.items()) {
            out.append(indent + step, ' ');
            if (object) {
                out += ordered_json(item.key()).dump();
                out += ": ";
            }
            print(item.value(), indent + step, out);
            out += ++k < value.size() ? ",\n" : "\n";
        }
        out.append(indent, ' ');
        out += object ? '}' : ']';
    } else {
        out += value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    }
}

} // namespace

std::string too_large_input_message()
{
    return fill_in(i18n("Die Eingabe ist größer als %1 MiB (%2 Byte) und wird nicht gelesen."),
                   {std::to_string(max_circuit_file_bytes / (1024 * 1024)),
                    std::to_string(max_circuit_file_bytes)});
}

Calculator start_up_calculator()
{
    Calculator calculator;
    // The 230 V preset as the source fields' set-up stores it.
    calculator.set_up_sources();
    // The window's first recalculation: it leaves the branch admittances that a
    // consumer refused by the plausibility check keeps.
    calculator.recalculate(nullptr);
    return calculator;
}

void apply_circuit_json(const nlohmann::json &input, Calculator &calculator)
{
    InputApplier(calculator).apply(input);
}

namespace {

json parse_circuit_text(std::string_view text)
{
    if (text.size() > max_circuit_file_bytes)
        throw CircuitFileError(too_large_input_message());
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        throw CircuitFileError(i18n("Die Eingabe ist leer; erwartet wird ein JSON-Objekt."));
    refuse_nul(text);
    json input;
    try {
        CheckedDocument document(input);
        json::sax_parse(text.begin(), text.end(), &document);
    } catch (const json::exception &error) {
        refuse_unreadable(error);
    }
    return input;
}

} // namespace

Calculator read_circuit(std::string_view text, const Calculator &start_up)
{
    const json input = parse_circuit_text(text);
    Calculator calculator = start_up;
    apply_circuit_json(input, calculator);
    return calculator;
}

void read_circuit_into(std::string_view text, const Calculator &start_up, Calculator &calculator)
{
    const json input = parse_circuit_text(text);
    // Assigned, not built and moved: one copy of the start-up state per circuit.
    calculator = start_up;
    apply_circuit_json(input, calculator);
}

nlohmann::json circuit_json(const Calculator &calculator)
{
    return nlohmann::json(ordered_circuit_json(calculator));
}

std::string write_circuit(const Calculator &calculator)
{
    std::string text;
    print(ordered_circuit_json(calculator), 0, text);
    text += '\n';
    return text;
}

} // namespace kallistor
