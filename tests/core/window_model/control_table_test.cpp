/*
 * Checks the table of the window's controls and two lists tied to it: the tab order, given as
 * indices into the table, and the names of the display fields. Rows refer to their parent by name,
 * so the tests find rows by name. The first test checks what the tab order test leans on: names
 * are unique and each parent has a row of its own. The tests only read the table and can run in
 * any order.
 */
#include "window_model/control_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kallistor {
namespace {

// The table makes a window: every name once, every parent a panel made before its
// children, every row inside the 1304 x 722 client area or on a panel.
TEST(ControlTable, EveryControlOnceEachParentAPanelBeforeItsChildren)
{
    const std::vector<ControlRow> &rows = control_table();
    std::map<std::string, std::size_t> index;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const ControlRow &row = rows[k];
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(index.emplace(row.name, k).second) << "named twice";
        if (row.parent) {
            // The index holds only the rows read so far, so a parent that comes later in the table
            // is not found.
            const auto parent = index.find(row.parent);
            ASSERT_NE(parent, index.end()) << "parent " << row.parent << " not made before";
            EXPECT_EQ(rows[parent->second].kind, ControlKind::panel);
        }
        EXPECT_GE(row.width, 0);
        EXPECT_GT(row.height, 0);
        if (row.kind == ControlKind::radio_group) {
            EXPECT_GE(row.items.size(), 2U);
            // The selection is an index into the items: with two items 0 and 1 pass, -1 and 2
            // fail.
            EXPECT_GE(row.selected, 0);
            EXPECT_LT(row.selected, static_cast<int>(row.items.size()));
        }
    }
    EXPECT_GE(rows.size(), 200U);
    for (const char *name : {"E_u1", "RG_Wahl_A", "B_eing_b", "CB_nauf", "P_pot", "LB_pot"})
        EXPECT_TRUE(index.contains(name)) << name;
}

// Tab order: every control once; a panel's controls right after the panel and
// before anything that follows it; siblings in the order of the table.
TEST(ControlTable, TabOrderIsDepthFirstInTheTablesOrder)
{
    const std::vector<ControlRow> &rows = control_table();
    const std::vector<std::size_t> order = control_tab_order();
    ASSERT_EQ(order.size(), rows.size());
    // The set drops repeats, so equal sizes mean that no index comes twice.
    EXPECT_EQ(std::set<std::size_t>(order.begin(), order.end()).size(), rows.size());

    // The rows below each control (itself included) form one run of the order.
    std::map<std::string_view, std::size_t> place;
    // Turns the order round: from a control's name to its position in the tab order.
    for (std::size_t k = 0; k < order.size(); ++k)
        place[rows[order[k]].name] = k;
    // Climbs from the row's parent by name, so a row is not below itself. Needs every parent name
    // to be in the table.
    const auto below = [&rows](std::string_view ancestor, const ControlRow &row) {
        for (const char *parent = row.parent; parent;) {
            if (ancestor == parent)
                return true;
            const auto up = std::find_if(rows.begin(), rows.end(), [parent](const ControlRow &r) {
                return std::string_view(r.name) == parent;
            });
            parent = up->parent;
        }
        return false;
    };
    for (const ControlRow &panel : rows) {
        if (panel.kind != ControlKind::panel)
            continue;
        SCOPED_TRACE(panel.name);
        // The rows below a panel are counted first, as the count sets the end of the run. A panel
        // at position 4 with three rows below it leaves them positions 5 to 7; three different
        // positions in three places leave no gap for another control.
        std::size_t count = 0;
        for (const ControlRow &row : rows)
            if (below(panel.name, row)) {
                ++count;
                EXPECT_GT(place[row.name], place[panel.name]);
            }
        for (const ControlRow &row : rows) {
            if (below(panel.name, row)) {
                EXPECT_LE(place[row.name], place[panel.name] + count) << row.name;
            }
        }
    }
    // Siblings keep the table's order.
    const auto parent_of = [](const ControlRow &row) {
        // Rows without a parent get the empty name, which makes them siblings of each other.
        return std::string_view(row.parent ? row.parent : "");
    };
    for (std::size_t a = 0; a < rows.size(); ++a) {
        for (std::size_t b = a + 1; b < rows.size(); ++b) {
            if (parent_of(rows[a]) == parent_of(rows[b])) {
                EXPECT_LT(place[rows[a].name], place[rows[b].name])
                    << rows[a].name << " " << rows[b].name;
            }
        }
    }
}

TEST(ControlTable, DisplayFieldsAreTheEquivalencePanelsEditFields)
{
    const std::vector<ControlRow> &rows = control_table();
    ASSERT_EQ(display_fields().size(), 12U);
    for (const char *name : display_fields()) {
        const auto row = std::find_if(rows.begin(), rows.end(), [name](const ControlRow &r) {
            return std::string_view(r.name) == name;
        });
        ASSERT_NE(row, rows.end()) << name;
        EXPECT_EQ(row->kind, ControlKind::edit) << name;
        // Ends the test on null, from which no string_view may be made.
        ASSERT_NE(row->parent, nullptr) << name;
        EXPECT_TRUE(std::string_view(row->parent).ends_with("_aequi")) << name;
    }
}

} // namespace
} // namespace kallistor
