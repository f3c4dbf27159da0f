/*
 * Checks the connection operators through their common interface: transform maps a value forward,
 * inverseTransform maps it back, and parameters reached by index shape the mapping. A parameter
 * tells its operator of a change through a listener, so derived state such as a slope factor or a
 * display text follows setValue. The later tests send operators through Boost text archives as
 * base-class pointers, which needs writer and reader to register the same classes in the same
 * order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>

#include "processing/parameter/ExpConnection.h"
#include "processing/parameter/InverseConnection.h"
#include "processing/parameter/LogConnection.h"
#include "processing/parameter/MinMaxConnection.h"
#include "processing/parameter/MultiplierConnection.h"
#include "processing/parameter/OffsetConnection.h"
#include "processing/parameter/Parameter.h"

namespace {

using namespace processing::parameter;

struct Setting {
    int index;
    float value;
};

// One row of the table below. The make function builds a fresh operator for the row, so settings
// from one row cannot reach another; inverse chooses the direction, and what names the row when it
// fails.
struct TransformCase {
    const char* what;
    std::function<std::shared_ptr<ConnectionOperator>()> make;
    std::vector<Setting> settings;
    bool inverse;
    float in, out;
};

// The cast to HasParameter sits inside the loop, so an operator without that base passes as long
// as its settings are empty; with settings the cast would throw std::bad_cast.
void apply(ConnectionOperator& op, const std::vector<Setting>& settings)
{
    for (const Setting& s : settings)
        dynamic_cast<HasParameter&>(op).getParameter(s.index)->setValue(s.value);
}

TEST(ConnectionOperators, TransformsAndInverses)
{
    auto inv = [] { return std::make_shared<InverseConnection>(); };
    auto off = [] { return std::make_shared<OffsetConnection>(); };
    auto exp = [] { return std::make_shared<ExpConnection>(); };
    auto log = [] { return std::make_shared<LogConnection>(); };
    auto mul = [] { return std::make_shared<MultiplierConnection>(); };
    auto mm = [] { return std::make_shared<MinMaxConnection>(); };
    // An offset of 0.5 is neutral, so 0.7 adds 0.2. The multiplier is ten times its parameter: 0.5
    // turns 0.1 into 0.5. With the default slope, exp at 0.5 gives e^(-4.6051702 × 0.5) = 0.1, but
    // an input of 0 gives 0.0001 and not the curve's 0.01; where the logarithm would fall below 0
    // the result is 0. The range applies its maximum last, so a minimum of 0.8 with a maximum of
    // 0.6 yields 0.6, and its way back clamps as well.
    const std::vector<TransformCase> cases = {
        {"inverse", inv, {}, false, 0.25f, 0.75f},
        {"inverse back", inv, {}, true, 0.75f, 0.25f},
        {"offset 0.7", off, {{0, 0.7f}}, false, 0.5f, 0.7f},
        {"offset 0.7 back", off, {{0, 0.7f}}, true, 0.7f, 0.5f},
        {"offset neutral", off, {}, false, 0.3f, 0.3f},
        {"exp 1", exp, {}, false, 1.f, 1.f},
        {"exp 0.5", exp, {}, false, 0.5f, 0.1f},
        {"exp 0", exp, {}, false, 0.f, 0.0001f},
        {"exp back 0.1", exp, {}, true, 0.1f, 0.5f},
        {"exp back limited", exp, {}, true, 0.001f, 0.f},
        {"exp back 0", exp, {}, true, 0.f, 0.f},
        {"log 0.1", log, {}, false, 0.1f, 0.5f},
        {"log limited", log, {}, false, 0.005f, 0.f},
        {"log 0", log, {}, false, 0.f, 0.f},
        {"log back 0", log, {}, true, 0.f, 0.0001f},
        {"log back 0.5", log, {}, true, 0.5f, 0.1f},
        {"multiplier neutral", mul, {}, false, 0.3f, 0.3f},
        {"multiplier 0.5", mul, {{0, 0.5f}}, false, 0.1f, 0.5f},
        {"multiplier 0.5 back", mul, {{0, 0.5f}}, true, 0.5f, 0.1f},
        {"range low", mm, {{0, 0.2f}, {1, 0.6f}}, false, 0.1f, 0.2f},
        {"range high", mm, {{0, 0.2f}, {1, 0.6f}}, false, 0.9f, 0.6f},
        {"range inside", mm, {{0, 0.2f}, {1, 0.6f}}, false, 0.4f, 0.4f},
        {"range back", mm, {{0, 0.2f}, {1, 0.6f}}, true, 0.9f, 0.6f},
        {"range min above max", mm, {{0, 0.8f}, {1, 0.6f}}, false, 0.1f, 0.6f},
    };
    for (const TransformCase& c : cases) {
        auto op = c.make();
        apply(*op, c.settings);
        const float got = c.inverse ? op->inverseTransform(c.in) : op->transform(c.in);
        // The tolerance is absolute and a tenth of the smallest non-zero result in the table, so
        // 0.0001 is still told apart from 0.
        EXPECT_NEAR(got, c.out, 1e-5f) << c.what;
    }
}

TEST(ConnectionOperators, MultiplierBackWithZeroGivesTheLargestFloat)
{
    MultiplierConnection op;
    // The minimum goes down first so that 0 lies inside the parameter's range when it is set.
    op.getParameter(0)->setMinimum(0.f);
    op.getParameter(0)->setValue(0.f);
    // A plain division by the zero factor would give infinity; the inverse has to stay finite.
    EXPECT_EQ(op.inverseTransform(0.5f), std::numeric_limits<float>::max());
}

TEST(ConnectionOperators, NamesParametersAndDefaults)
{
    EXPECT_EQ(InverseConnection().getDisplayName(), "Inverse Operator");
    OffsetConnection offset;
    EXPECT_EQ(offset.getDisplayName(), "Offset Operator");
    // The offset operator hands out its first parameter for index 5 too, whereas MinMax below
    // answers the same index with null.
    EXPECT_EQ(offset.getParameter(5), offset.getParameter(0));
    EXPECT_EQ(offset.getParameter(0)->getName(), "offset");
    EXPECT_EQ(offset.getParameter(0)->getValue(), 0.5f);
    ExpConnection exp;
    EXPECT_EQ(exp.getDisplayName(), "EXP Operator");
    EXPECT_EQ(exp.getParameter(0)->getName(), "EXP/LOG slope");
    // The slope factor follows the logarithm of this value, which has no finite result at 0 and
    // vanishes at 1; the bounds keep both ends out.
    EXPECT_EQ(exp.getParameter(0)->getMinimum(), 0.0001f);
    EXPECT_EQ(exp.getParameter(0)->getMaximum(), 0.9999f);
    LogConnection log;
    EXPECT_EQ(log.getDisplayName(), "LOG Operator");
    EXPECT_EQ(log.getParameter(0)->getName(), "LOG/EXP slope");
    MultiplierConnection mul;
    EXPECT_EQ(mul.getDisplayName(), "Multiplier Operator");
    EXPECT_EQ(mul.getParameter(0)->getValue(), 0.1f);
    EXPECT_EQ(mul.getParameter(0)->getDisplay(), "1.000");
    MinMaxConnection mm;
    EXPECT_EQ(mm.getDisplayName(), "MinMax Operator");
    EXPECT_EQ(mm.getNumParameters(), 2);
    EXPECT_EQ(mm.getParameter(0)->getName(), "min");
    EXPECT_EQ(mm.getParameter(1)->getName(), "max");
    EXPECT_EQ(mm.getParameter(5), nullptr);
}

TEST(ConnectionOperators, ListenersFollowTheParameters)
{
    ExpConnection exp;
    LogConnection log;
    // The factors hold before a parameter is touched: 4.6051702 is ln 100, which belongs to a
    // slope of 0.01. Exp and log use the same size with opposite signs, and a slope of 0.5 gives
    // ln 2 = 0.6931472.
    EXPECT_FLOAT_EQ(exp.getSlopeFactor(), 4.6051702f);
    EXPECT_FLOAT_EQ(log.getSlopeFactor(), -4.6051702f);
    exp.getParameter(0)->setValue(0.5f);
    log.getParameter(0)->setValue(0.5f);
    EXPECT_FLOAT_EQ(exp.getSlopeFactor(), 0.6931472f);
    EXPECT_FLOAT_EQ(log.getSlopeFactor(), -0.6931472f);
    MultiplierConnection mul;
    // The display shows the factor, ten times the value, with three decimals: 0.05 reads 0.500.
    for (auto [v, text] : std::vector<std::pair<float, std::string>>{{1.f, "10.000"}, {0.05f, "0.500"}, {0.5f, "5.000"}}) {
        mul.getParameter(0)->setValue(v);
        EXPECT_EQ(mul.getParameter(0)->getDisplay(), text);
    }
}

TEST(ConnectionOperators, ParameterOutlivingItsOperatorNoLongerReachesIt)
{
    std::shared_ptr<Parameter> slope;
    {
        ExpConnection exp;
        slope = exp.getParameter(0);
    }
    slope->setValue(0.3f);  // would write into the destroyed operator
    // A write through a stale listener might go unnoticed, so the count shows that the operator
    // took its listener away when it was destroyed.
    EXPECT_EQ(slope->getNumValueChangedListeners(), 0u);
}

// Applies a chain forward, then the inverses back to front, and checks the start value returns.
TEST(ConnectionOperators, ChainsInvertBackToFront)
{
    auto offset = std::make_shared<OffsetConnection>();
    offset->getParameter(0)->setValue(0.6f);
    auto mul = std::make_shared<MultiplierConnection>();
    mul->getParameter(0)->setValue(0.05f);  // factor 0.5
    auto exp = std::make_shared<ExpConnection>();
    auto inv = std::make_shared<InverseConnection>();
    // Values between two operators may leave 0..1 and must not be clamped there: exp, inv, offset
    // takes 0.2 to 0.0251, 0.9749 and then 1.0749. Cut to 1, it would come back as 0.5.
    const std::vector<std::vector<std::shared_ptr<ConnectionOperator>>> chains = {
        {offset, mul}, {mul, offset}, {inv, mul}, {exp, inv, offset}, {offset, mul, inv}};
    for (const auto& chain : chains) {
        for (float x : {0.2f, 0.45f, 0.7f}) {
            float v = x;
            for (const auto& op : chain)
                v = op->transform(v);
            // The order matters because offset and multiplier do not commute. For offset, mul a
            // start of 0.2 becomes 0.15; undoing mul first gives 0.3 and then 0.2, while undoing
            // the offset first would end at 0.1.
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                v = (*it)->inverseTransform(v);
            EXPECT_NEAR(v, x, 1e-5f) << "chain of " << chain.size() << " at " << x;
        }
    }
}

// Boost numbers classes in the order of registration and stores that number for a pointer to a
// base class. Both archives therefore go through this one list; an entry moved or added on one
// side would make the other build the wrong class.
template <class Archive>
void registerOperators(Archive& ar)
{
    ar.template register_type<Parameter>();
    ar.template register_type<InverseConnection>();
    ar.template register_type<ExpConnection>();
    ar.template register_type<LogConnection>();
    ar.template register_type<OffsetConnection>();
    ar.template register_type<MultiplierConnection>();
    ar.template register_type<MinMaxConnection>();
}

std::vector<std::shared_ptr<ConnectionOperator>> roundTrip(const std::vector<std::shared_ptr<ConnectionOperator>>& ops)
{
    std::stringstream stream;
    {
        // The inner block destroys the output archive before the stream is read, so whatever it
        // writes on closing is in the stream by then.
        boost::archive::text_oarchive out(stream);
        registerOperators(out);
        out << ops;
    }
    std::vector<std::shared_ptr<ConnectionOperator>> back;
    boost::archive::text_iarchive in(stream);
    registerOperators(in);
    in >> back;
    return back;
}

TEST(ConnectionOperators, ArchiveRoundTripRestoresParametersAndListeners)
{
    auto exp = std::make_shared<ExpConnection>();
    exp->getParameter(0)->setValue(0.2f);
    auto mul = std::make_shared<MultiplierConnection>();
    mul->getParameter(0)->setValue(0.3f);
    auto mm = std::make_shared<MinMaxConnection>();
    mm->getParameter(0)->setValue(0.25f);
    mm->getParameter(1)->setValue(0.75f);
    auto back = roundTrip({std::make_shared<InverseConnection>(), exp, mul, mm, std::make_shared<LogConnection>(),
                           std::make_shared<OffsetConnection>()});
    ASSERT_EQ(back.size(), 6u);
    EXPECT_EQ(back[0]->getDisplayName(), "Inverse Operator");
    auto& exp2 = dynamic_cast<ExpConnection&>(*back[1]);
    // Exact equality is fair here: the text archive writes enough digits for a float to come back
    // bit for bit.
    EXPECT_EQ(exp2.getSlopeFactor(), exp->getSlopeFactor());
    EXPECT_FLOAT_EQ(exp2.getParameter(0)->getValue(), 0.2f);
    exp2.getParameter(0)->setValue(0.5f);  // the listener follows the parameter that was read
    EXPECT_FLOAT_EQ(exp2.getSlopeFactor(), 0.6931472f);
    auto& mul2 = dynamic_cast<MultiplierConnection&>(*back[2]);
    EXPECT_EQ(mul2.getParameter(0)->getDisplay(), "3.000");
    mul2.getParameter(0)->setValue(0.5f);
    EXPECT_EQ(mul2.getParameter(0)->getDisplay(), "5.000");
    auto& mm2 = dynamic_cast<MinMaxConnection&>(*back[3]);
    EXPECT_EQ(mm2.getParameter(0)->getName(), "min");
    EXPECT_EQ(mm2.getParameter(1)->getName(), "max");
    // The clamp to 0.75 shows that the stored maximum takes part in the transform of the operator
    // that was read, not just that the parameter came back.
    EXPECT_FLOAT_EQ(mm2.transform(0.9f), 0.75f);
    EXPECT_EQ(dynamic_cast<LogConnection&>(*back[4]).getParameter(0)->getName(), "LOG/EXP slope");
}

TEST(ConnectionOperators, StoredSlopeFactorIsUsedAsRead)
{
    auto exp = std::make_shared<ExpConnection>();
    // A slope factor that no longer matches the parameter, as an older state may hold.
    std::stringstream stream;
    {
        boost::archive::text_oarchive out(stream);
        registerOperators(out);
        std::vector<std::shared_ptr<ConnectionOperator>> ops{exp};
        out << ops;
    }
    std::string text = stream.str();
    // This is the default slope factor as the archive prints it. Should the text format or the
    // default change, the assertion below stops the test before it edits nothing.
    const std::string k = "4.605170250e+00";
    auto at = text.find(k);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, k.size(), "2.000000000e+00");
    std::stringstream edited(text);
    boost::archive::text_iarchive in(edited);
    registerOperators(in);
    std::vector<std::shared_ptr<ConnectionOperator>> back;
    in >> back;
    // A factor computed anew from the unchanged parameter would be 4.6051702, so 2 can only come
    // from the archive.
    EXPECT_EQ(dynamic_cast<ExpConnection&>(*back[0]).getSlopeFactor(), 2.f);
}

}  // namespace
