// What scene files bind to: the operations by name with the argument they take, field
// names that cannot collide, and working state that the dump reads but scenes cannot set.

#include <gtest/gtest.h>

#include "engine/registry.h"
#include "items/register.h"

namespace wr {
namespace {

// Scene files name these operations as text, so a rename or a changed argument kind would break
// them without a compile error. The table is checked one way only: an operation registered but not
// listed here does not fail.
TEST(Registration, EveryOperationIsThereWithItsArgument) {
    Registry registry;
    registerItems(registry);
    struct Op {
        const char* type;
        const char* name;
        ArgKind arg;
    };
    const Op ops[] = {
        {"ItemList", "add", ArgKind::String},
        {"ItemList", "click", ArgKind::Object},
        {"ItemList", "removeSelectedItem", ArgKind::None},
        {"ItemList", "removeSprItem", ArgKind::String},
        {"ItemList", "removeIdItem", ArgKind::Int},
        {"ItemAction", "GetItemName", ArgKind::String},
        {"ItemAction", "ItemClick", ArgKind::None},
        {"ItemAction", "ItemSet", ArgKind::Int},
        {"ItemAction", "ItemTap", ArgKind::Int},
        {"ItemAction", "HintUpdate", ArgKind::None},
        {"ItemAction", "MirrorAction", ArgKind::None},
        {"ItemAction", "IdlingOn", ArgKind::None},
        {"ItemAction", "LoadItemName", ArgKind::String},
        {"ItemAction", "UsedItemName", ArgKind::String},
        {"ItemInfoAction", "OpenPanelItem", ArgKind::Object},
        {"ItemInfoAction", "ClosePanelItem", ArgKind::None},
        {"ItemInfoAction", "UseItem", ArgKind::None},
        {"ItemInfoAction", "EndOpen", ArgKind::None},
    };
    for (const Op& op : ops) {
        const ComponentType* type = registry.find(op.type);
        // The pointer is used on the next line, so a missing type has to end the test and not just
        // be noted.
        ASSERT_NE(type, nullptr) << op.type;
        const OperationInfo* info = type->operation(op.name);
        ASSERT_NE(info, nullptr) << op.type << "." << op.name;
        EXPECT_EQ(info->arg, op.arg) << op.type << "." << op.name;
    }
}

// Three rules are checked: no type registers a field name twice, working state is registered but
// closed to scenes, and the fields that scenes do set are open and of the right kind.
TEST(Registration, FieldNamesAreUniqueAndWorkingStateIsNotBindable) {
    Registry registry;
    registerItems(registry);
    for (const char* name : {"ItemList", "ItemAction", "ItemInfoAction"}) {
        std::set<std::string> seen;
        // insert() reports false for a name already in the set, so the second registration of a
        // field is the one that fails.
        for (const FieldInfo& f : registry.find(name)->fields)
            EXPECT_TRUE(seen.insert(f.name).second) << name << "." << f.name << " registered twice";
    }
    const ComponentType* action = registry.find("ItemAction");
    std::vector<std::string> state = {"tapDeckbrash", "setWand01_3", "audioSource"};
    // Numbers are padded to two digits, so 0 gives itemSt00, 9 gives itemSt09 and 10 gives
    // itemSt10. That adds 21 names to the three above.
    for (int i = 0; i <= 20; ++i) state.push_back(std::string("itemSt") + (i < 10 ? "0" : "") + std::to_string(i));
    for (const std::string& name : state) {
        const FieldInfo* f = action->field(name);
        // The field must exist before its flag means anything: leaving it unregistered would also
        // keep scenes out, but would hide it from the dump.
        ASSERT_NE(f, nullptr) << name;
        EXPECT_FALSE(f->bindable) << name;
    }
    // The numbering starts at 2 and ends at 32, both included, which makes 31 fields from
    // objBtnHint02 to objBtnHint32.
    for (int i = 2; i <= 32; ++i) {
        const std::string name = std::string("objBtnHint") + (i < 10 ? "0" : "") + std::to_string(i);
        const FieldInfo* f = action->field(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_TRUE(f->bindable && f->kind == FieldKind::Object) << name;
    }
    // These two have kinds of their own, so the plain Object check of the loop above would not fit
    // them.
    EXPECT_EQ(action->field("txtHintNo")->kind, FieldKind::Text);
    EXPECT_EQ(action->field("objImgItem")->kind, FieldKind::Image);
    // The selection and the slot list are set by the bar as it runs; a scene value would compete
    // with that. The empty symbol is a setting, so it stays open to scenes.
    EXPECT_FALSE(registry.find("ItemList")->field("selectedItemId")->bindable);
    EXPECT_FALSE(registry.find("ItemList")->field("btnList")->bindable);
    EXPECT_TRUE(registry.find("ItemList")->field("emptySymbol")->bindable);
}

}  // namespace
}  // namespace wr
