// The tables scripts get from the script view: their fields per class, and how each kind of method
// reads its arguments (numbers truncated, numeric texts taken, the last values read, refusals).

#include <algorithm>
#include <vector>

#include "ScriptViewRig.h"

namespace corvane::test {
namespace {

class ScriptViewBindings : public ScriptViewRig {
protected:
    /// The sorted field names of the table the expression gives, joined by spaces.
    std::string fields(const std::string& expression)
    {
        run("local t = " + expression + "\n"
            "local names = {}\n"
            "for k in pairs(t) do names[#names + 1] = tostring(k) end\n"
            "table.sort(names)\n"
            "__result = table.concat(names, ' ')");
        return global("__result");
    }
    static std::string joined(std::vector<std::string> names)
    {
        std::sort(names.begin(), names.end());
        std::string text;
        for (const auto& name : names)
            text += (text.empty() ? "" : " ") + name;
        return text;
    }
    void addVolume()
    {
        run("volume = kel.view:add('internal.Volume')\n"
            "entry = kel.view:getEntry()\n"
            "exit = kel.view:getExit()\n"
            "link = kel.view:connect(entry, volume:getInputs()[1])\n"
            "knob = kel.view:addKnob()\n"
            "knob2 = kel.view:addKnob()\n"
            "plink = kel.view:connect(knob, knob2)");
    }
};

const std::vector<std::string> kObjectFields = {"getLocation", "setLocation", "getSize",   "setSize",  "setName",
                                                "getName",     "getTypeId",   "setMenu",   "getViewId", "__vardun_UID",
                                                "__keltype"};

std::vector<std::string> with(std::vector<std::string> base, const std::vector<std::string>& more)
{
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

TEST_F(ScriptViewBindings, EachClassOfTableHoldsItsMethodsAndKeys)
{
    addVolume();
    struct Row {
        const char* expression;
        std::vector<std::string> fields;
    };
    const std::vector<std::string> processorMethods = {
        "getInputs",   "getOutputs",      "getParameters", "getNumParameters",  "addInput",
        "addOutput",   "openCloseEditor", "getNumInputs",  "getNumOutputs",     "getPluginLocation",
        "sendMessage", "serialize",       "deserialize"};
    const Row rows[] = {
        {"entry", kObjectFields},
        {"link", with(kObjectFields, {"getObjects"})},
        {"plink", with(kObjectFields, {"getObjects", "getOperatorNames", "removeOperatorAt", "addOperator", "getParameters"})},
        {"volume", with(kObjectFields, processorMethods)},
        {"knob", with(kObjectFields, {"setValue", "getValue", "addListener"})},
        {"volume:getParameters()[1]", with(kObjectFields, {"setValue", "getValue", "addListener", "__related"})},
    };
    for (const auto& row : rows)
        EXPECT_EQ(fields(row.expression), joined(row.fields)) << row.expression;

    EXPECT_EQ(fields("kel.view"),
              joined({"add", "remove", "getObjects", "connect", "addKnob", "addHostKnob", "getLocation", "setLocation",
                      "getSize", "setSize", "getEntry", "getExit", "getByName", "getByType", "getSelectedObjects",
                      "addViewListener", "removeViewListener", "setMenu", "getContextObject", "createListWindow",
                      "addToSelection", "clearSelection", "packSelection", "showMenu", "closeMenu", "__vardun_UID"}));
    EXPECT_EQ(fields("kel.view:createListWindow()"),
              joined({"open", "setSize", "setLocation", "getSize", "getLocation", "setTitle", "getTitle", "close",
                      "addCloseListener", "add", "remove", "getSelection", "getNumElements", "getElementAt",
                      "addButton", "addSelectionListener", "getSelectedIndex", "removeElementAt", "__vardun_UID"}));
    EXPECT_EQ(eval("kel.view"), "kelView");
    EXPECT_EQ(eval("entry.__keltype"), "kel.lua.io.Entry");
    EXPECT_EQ(eval("volume:getTypeId()"), "internal.Volume");
    EXPECT_EQ(eval("link.__keltype"), "kel.lua.connection.IO");
    EXPECT_EQ(eval("plink.__keltype"), "kel.lua.connection.Parameter");
}

TEST_F(ScriptViewBindings, ArgumentsAreReadFromTheTopAsTheirKindsSay)
{
    // A host with four parameters: the host knobs are those of the plug-in's own parameters.
    struct Row {
        const char* code;
        const char* check;  // an expression that must give "true"; empty: `error` is the failure
        const char* error;
    };
    const Row rows[] = {
        {"kel.view:addHostKnob(true)", "", "function arguments mismatch"},
        {"kel.view:addHostKnob()", "", "function arguments mismatch"},
        {"kel.view:setLocation(1, 2, 3)", "select(1, kel.view:getLocation()) == 2 and select(2, kel.view:getLocation()) == 3", ""},
        {"kel.view:setLocation(10)", "", "function arguments mismatch"},
        {"kel.view.getByName('a')", "", "callback failed, invalid table."},
        {"kel.view:getByName('a', 'b')", "true", ""},
        {"w = kel.view:createListWindow(); w:addButton('x')", "", "function arguments mismatch"},
        {"w = kel.view:createListWindow(); w:getElementAt(0)", "", "failed: out of bounds"},
        {"w = kel.view:createListWindow(); w:removeElementAt(0)", "w:getNumElements() == 0", ""},
        {"w = kel.view:createListWindow(); w:setTitle(42)", "w:getTitle() == '42'", ""},
        {"p = kel.view:addKnob(); p:setValue('0.25')", "math.abs(p:getValue() - 0.25) < 1e-6", ""},
        {"p = kel.view:addKnob(); p:setValue(7)", "p:getValue() == 1", ""},
        {"v = kel.view:add('internal.Volume'); v:addInput(0)", "", "function arguments mismatch"},
        {"v = kel.view:add('internal.Volume'); v:setLocation(5)", "", "function arguments mismatch"},
        {"e = kel.view:getEntry(); e:setLocation('5010', '5020')",
         "select(1, e:getLocation()) == 5010 and select(2, e:getLocation()) == 5020", ""},
        {"r = kel.view:add(true)", "r == true", ""},
    };
    for (const auto& row : rows) {
        const std::string failed = failure(row.code);
        if (*row.error) {
            EXPECT_NE(failed.find(row.error), std::string::npos) << row.code << " -> " << failed;
            continue;
        }
        EXPECT_EQ(failed, "") << row.code;
        EXPECT_EQ(eval(row.check), "true") << row.code << " / " << row.check;
    }
}

TEST_F(ScriptViewBindings, HostKnobsTakeTheTruncatedIndexAndNumericTexts)
{
    run("kel.view:addHostKnob(3.9):setValue(0.75)\n"
        "kel.view:addHostKnob('2'):setValue(0.25)");
    float third = -1, second = -1;
    plug.getParameter(3, third);
    plug.getParameter(2, second);
    EXPECT_FLOAT_EQ(third, 0.75f);
    EXPECT_FLOAT_EQ(second, 0.25f);
    // A second knob for a host parameter already shown is refused.
    EXPECT_EQ(message("kel.view:addHostKnob(3)"), "creation of knob failed.");
}

TEST_F(ScriptViewBindings, OperatorChainsReadTheirPositionsAsNumbers)
{
    addVolume();
    run("plink:addOperator('Offset Operator')\n"
        "plink:addOperator('Inverse Operator')\n"
        "plink:addOperator('EXP Operator')");
    EXPECT_EQ(eval("table.concat(plink:getOperatorNames(), ',')"), "Offset Operator,Inverse Operator,EXP Operator");
    run("plink:removeOperatorAt(1.9)");
    EXPECT_EQ(eval("table.concat(plink:getOperatorNames(), ',')"), "Inverse Operator,EXP Operator");
    run("plink:removeOperatorAt('2')");
    EXPECT_EQ(eval("table.concat(plink:getOperatorNames(), ',')"), "Inverse Operator");
    run("plink:removeOperatorAt(5)");
    EXPECT_EQ(eval("#plink:getOperatorNames()"), "1");
    EXPECT_EQ(message("plink:addOperator('Nothing')"), "invalid operator: Nothing");
    EXPECT_EQ(message("plink:removeOperatorAt({})"), "function arguments mismatch");
    run("plink:addOperator('Offset Operator')");
    EXPECT_EQ(eval("plink:getOperatorNames()[#plink:getOperatorNames()]"), "Offset Operator");
    // Operators bring parameters of their own: each names the connection as the one that gave it out.
    EXPECT_EQ(eval("#plink:getParameters() > 0 and plink:getParameters()[1].__related == plink.__vardun_UID"), "true");
}

}  // namespace
}  // namespace corvane::test
