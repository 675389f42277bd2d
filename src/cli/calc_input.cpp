#include "cli/calc_input.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace kallistor::calc {

namespace {

using json = nlohmann::json;

[[noreturn]] void refuse(const std::string &where, std::string_view what)
{
    std::string text = where;
    text += ": ";
    text += what;
    throw InputError(text);
}

std::string at_key(const std::string &where, std::string_view key)
{
    std::string path = where;
    if (!path.empty())
        path += '.';
    path += key;
    return path;
}

std::string at_index(const std::string &where, std::size_t index)
{
    return where + '[' + std::to_string(index) + ']';
}

std::string in_quotes(std::string_view text)
{
    std::string q = "\"";
    q += text;
    q += '"';
    return q;
}

void expect_object(const json &value, const std::string &where)
{
    if (!value.is_object())
        refuse(where, std::string("expected an object, not ") + value.type_name());
}

// Refuses the first key of `object` that is not in `allowed`.
void check_keys(const json &object, std::initializer_list<std::string_view> allowed,
                const std::string &where)
{
    for (const auto &item : object.items()) {
        if (std::ranges::find(allowed, std::string_view(item.key())) != allowed.end())
            continue;
        std::string what = "unknown key " + in_quotes(item.key()) + " (known:";
        for (const std::string_view key : allowed) {
            what += ' ';
            what += key;
        }
        what += ')';
        refuse(where.empty() ? std::string("input") : where, what);
    }
}

const json &expect_array(const json &value, std::size_t size, const std::string &where)
{
    if (!value.is_array())
        refuse(where, std::string("expected an array of ") + std::to_string(size) + ", not " +
                          value.type_name());
    if (value.size() != size)
        refuse(where, "expected " + std::to_string(size) + " elements, not " +
                          std::to_string(value.size()));
    return value;
}

// The number as the user would type it into the field. JSON numbers arrive as
// integers or doubles; a double is written as its shortest decimal text, which is the
// decimal that was written in the input whenever that has at most 15 significant
// digits. The field then reads that text at extended precision, so "0.1" meets a
// bound of 0.1 exactly.
std::string number_text(const json &value, const std::string &where)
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
        refuse(where, std::string("expected a number, not ") + value.type_name());
    return {buffer.data(), written.ptr};
}

bool expect_boolean(const json &value, const std::string &where)
{
    if (!value.is_boolean())
        refuse(where, std::string("expected true or false, not ") + value.type_name());
    return value.get<bool>();
}

const std::string &expect_string(const json &value, const std::string &where)
{
    if (!value.is_string())
        refuse(where, std::string("expected a string, not ") + value.type_name());
    return value.get_ref<const std::string &>();
}

// Input application for one circuit, through the window's field commits.
class InputApplier {
public:
    explicit InputApplier(Calculator &calculator) : calculator_(calculator) {}

    void apply(const json &input)
    {
        expect_object(input, "input");
        check_keys(input, {"sources", "line", "consumer_a", "consumer_b", "display"}, "");
        if (const auto it = input.find("sources"); it != input.end())
            apply_sources(*it);
        if (const auto it = input.find("line"); it != input.end())
            apply_line(*it);
        if (const auto it = input.find("consumer_a"); it != input.end())
            apply_consumer(*it, ConsumerId::A, "consumer_a");
        if (const auto it = input.find("consumer_b"); it != input.end())
            apply_consumer(*it, ConsumerId::B, "consumer_b");
        if (const auto it = input.find("display"); it != input.end())
            apply_display(*it);
    }

private:
    // Commits `value` as the text of the edit field `field`; a refusal carries the
    // window's message.
    void commit(std::string_view field, const json &value, const std::string &where)
    {
        const CommitResult result = calculator_.commit(field, number_text(value, where));
        if (result.refused()) {
            std::string message = result.message;
            std::ranges::replace(message, '\r', '\n');
            refuse(where + " (" + std::string(field) + ')', message);
        }
        if (result.status != CommitStatus::stored)
            throw std::logic_error("the field " + std::string(field) + " stores nothing");
    }

    void apply_sources(const json &sources)
    {
        const std::string where = "sources";
        expect_object(sources, where);
        check_keys(sources, {"preset", "U_q"}, where);
        if (const auto it = sources.find("preset"); it != sources.end())
            apply_preset(expect_string(*it, at_key(where, "preset")), at_key(where, "preset"));

        const auto it = sources.find("U_q");
        if (it == sources.end())
            return;
        const std::string u_where = at_key(where, "U_q");
        // A preset disables the source fields and writes its own values at every redraw.
        if (calculator_.circuit().preset != SourcePreset::free)
            refuse(u_where, "source values need \"preset\": \"Speziell\"");
        static constexpr std::array<std::string_view, 3> magnitude_fields{"E_u1", "E_u2", "E_u3"};
        static constexpr std::array<std::string_view, 3> angle_fields{"E_p1", "E_p2", "E_p3"};
        const json &values = expect_array(*it, 3, u_where);
        for (std::size_t k = 0; k < 3; ++k) {
            const std::string pair_where = at_index(u_where, k);
            const json &pair = expect_array(values[k], 2, pair_where);
            commit(magnitude_fields[k], pair[0], at_index(pair_where, 0));
            commit(angle_fields[k], pair[1], at_index(pair_where, 1));
        }
    }

    void apply_preset(const std::string &preset, const std::string &where)
    {
        if (preset == "230,00 V")
            calculator_.choose_preset(SourcePreset::volts_230);
        else if (preset == "230,94 V")
            calculator_.choose_preset(SourcePreset::volts_230_94);
        else if (preset == "Speziell")
            calculator_.choose_preset(SourcePreset::free);
        else
            refuse(where,
                   "expected \"230,00 V\", \"230,94 V\" or \"Speziell\", not " + in_quotes(preset));
        // The window sets up the source fields right after the choice.
        calculator_.set_up_sources();
        // Choosing a preset switches the display back to magnitude and angle.
        calculator_.set_display_polar(true);
    }

    void apply_line(const json &line)
    {
        const std::string where = "line";
        expect_object(line, where);
        check_keys(line, {"conductors", "ideal", "Z_L1", "Z_L2", "Z_L3", "Z_N", "opened"}, where);

        bool set_up = false;
        if (const auto it = line.find("conductors"); it != line.end()) {
            const std::int64_t conductors = it->is_number_integer() ? it->get<std::int64_t>() : 0;
            if (conductors != 3 && conductors != 4)
                refuse(at_key(where, "conductors"), "expected 3 or 4, not " + it->dump());
            calculator_.set_three_wire(conductors == 3);
            set_up = true;
        }
        if (const auto it = line.find("ideal"); it != line.end()) {
            calculator_.set_ideal_line(expect_boolean(*it, at_key(where, "ideal")));
            set_up = true;
        }
        // The window sets up the line fields after either choice: an ideal line has
        // no impedances; the neutral conductor's survives while the line has three
        // conductors.
        if (set_up)
            calculator_.set_up_line();

        struct Conductor {
            std::string_view key;
            std::string_view re_field;
            std::string_view im_field;
        };
        static constexpr std::array<Conductor, 4> conductors{{
            {"Z_L1", "E_zl1re", "E_zl1im"},
            {"Z_L2", "E_zl2re", "E_zl2im"},
            {"Z_L3", "E_zl3re", "E_zl3im"},
            {"Z_N", "E_znre", "E_znim"},
        }};
        for (const Conductor &conductor : conductors) {
            const auto it = line.find(conductor.key);
            if (it == line.end())
                continue;
            const std::string z_where = at_key(where, conductor.key);
            // The window hides the impedance fields of an ideal line and zeroes them.
            if (calculator_.circuit().ideal_line)
                refuse(z_where, "line impedances need \"ideal\": false");
            const json &pair = expect_array(*it, 2, z_where);
            commit(conductor.re_field, pair[0], at_index(z_where, 0));
            commit(conductor.im_field, pair[1], at_index(z_where, 1));
        }

        if (const auto it = line.find("opened"); it != line.end())
            apply_opened(*it, at_key(where, "opened"));
    }

    void apply_opened(const json &opened, const std::string &where)
    {
        if (!opened.is_array())
            refuse(where, std::string("expected an array, not ") + opened.type_name());
        OpenedConductors boxes;
        for (std::size_t k = 0; k < opened.size(); ++k) {
            const std::string &name = expect_string(opened[k], at_index(where, k));
            if (name == "L1")
                boxes.L1 = true;
            else if (name == "L2")
                boxes.L2 = true;
            else if (name == "L3")
                boxes.L3 = true;
            else if (name == "N")
                boxes.N = true;
            else
                refuse(at_index(where, k),
                       "expected \"L1\", \"L2\", \"L3\" or \"N\", not " + in_quotes(name));
        }
        // As the check boxes' handler: consumer B, cut off from every outer
        // conductor, no longer holds the calculation back.
        calculator_.open_conductors(boxes);
    }

    void apply_consumer(const json &consumer, ConsumerId id, const std::string &where)
    {
        expect_object(consumer, where);
        static constexpr std::array<std::string_view, 5> kind_keys{
            "impedances", "polar", "series_rl", "capacitances", "motor"};
        check_keys(consumer,
                   {"structure", "impedances", "polar", "series_rl", "capacitances", "motor"},
                   where);

        if (const auto it = consumer.find("structure"); it != consumer.end()) {
            const std::string &structure = expect_string(*it, at_key(where, "structure"));
            if (structure != "star" && structure != "delta")
                refuse(at_key(where, "structure"),
                       "expected \"star\" or \"delta\", not " + in_quotes(structure));
            switch_structure(id, structure == "star");
        }

        std::string_view kind_key;
        for (const std::string_view key : kind_keys) {
            if (!consumer.contains(key))
                continue;
            if (!kind_key.empty())
                refuse(where,
                       "has two input kinds, " + in_quotes(kind_key) + " and " + in_quotes(key));
            kind_key = key;
        }
        if (kind_key.empty())
            refuse(where, "needs one input kind: \"impedances\", \"polar\", \"series_rl\", "
                          "\"capacitances\" or \"motor\"");

        const json &values = consumer.at(kind_key);
        const std::string values_where = at_key(where, kind_key);
        const std::string prefix =
            std::string("E_") + static_cast<char>(facts_of(id).letter - 'A' + 'a');
        if (kind_key == "motor") {
            enter_motor(id, values, values_where, prefix);
        } else if (kind_key == "capacitances") {
            start(id, 4);
            const json &capacitances = expect_array(values, 3, values_where);
            for (std::size_t k = 0; k < 3; ++k)
                commit(prefix + "4_" + std::to_string(k + 1), capacitances[k],
                       at_index(values_where, k));
        } else {
            const int kind = kind_key == "impedances" ? 1 : kind_key == "polar" ? 2 : 3;
            start(id, kind);
            const json &rows = expect_array(values, 3, values_where);
            for (std::size_t row = 0; row < 3; ++row) {
                const std::string row_where = at_index(values_where, row);
                const json &pair = expect_array(rows[row], 2, row_where);
                const std::string field =
                    prefix + std::to_string(kind) + '_' + std::to_string(row + 1);
                commit(field + '1', pair[0], at_index(row_where, 0));
                commit(field + '2', pair[1], at_index(row_where, 1));
            }
        }
        calculator_.convert(id);
    }

    // A missing cos_phi or eta keeps the start value of the entry (0.9 and 0.8).
    void enter_motor(ConsumerId id, const json &motor, const std::string &where,
                     const std::string &prefix)
    {
        expect_object(motor, where);
        const bool electrical = motor.contains("P_el");
        const bool mechanical = motor.contains("P_mech");
        if (electrical == mechanical)
            refuse(where, "needs exactly one of \"P_el\" and \"P_mech\"");
        if (electrical) {
            check_keys(motor, {"P_el", "cos_phi"}, where);
            start(id, 5);
            commit(prefix + "5_1", motor.at("P_el"), at_key(where, "P_el"));
            if (motor.contains("cos_phi"))
                commit(prefix + "5_2", motor.at("cos_phi"), at_key(where, "cos_phi"));
        } else {
            check_keys(motor, {"P_mech", "cos_phi", "eta"}, where);
            start(id, 6);
            commit(prefix + "6_1", motor.at("P_mech"), at_key(where, "P_mech"));
            if (motor.contains("cos_phi"))
                commit(prefix + "6_2", motor.at("cos_phi"), at_key(where, "cos_phi"));
            if (motor.contains("eta"))
                commit(prefix + "6_3", motor.at("eta"), at_key(where, "eta"));
        }
    }

    void start(ConsumerId id, int kind) { calculator_.start_entry(id, kind); }

    // The structure radio group: only a change of selection resets the consumer.
    void switch_structure(ConsumerId id, bool star)
    {
        if (calculator_.circuit()[id].star != star)
            calculator_.switch_structure(id, star);
    }

    void apply_display(const json &display)
    {
        const std::string &mode = expect_string(display, "display");
        if (mode != "polar" && mode != "rect")
            refuse("display", "expected \"polar\" or \"rect\", not " + in_quotes(mode));
        calculator_.set_display_polar(mode == "polar");
    }

    Calculator &calculator_;
};

// nlohmann's exception texts begin with "[json.exception.parse_error.101] ".
std::string without_exception_id(const char *what)
{
    std::string text = what;
    if (!text.empty() && text.front() == '[') {
        const std::size_t end = text.find("] ");
        if (end != std::string::npos)
            text.erase(0, end + 2);
    }
    return text;
}

} // namespace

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

void apply_input(const nlohmann::json &input, Calculator &calculator)
{
    InputApplier(calculator).apply(input);
}

void calculator_from_text(std::string_view text, const Calculator &start_up, Calculator &calculator)
{
    nlohmann::json input;
    try {
        input = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception &error) {
        throw InputError("unreadable JSON: " + without_exception_id(error.what()));
    }
    calculator = start_up;
    apply_input(input, calculator);
}

} // namespace kallistor::calc
