/*
 * Scales the two channels by complementary gains, in place. process pops the input block, lets
 * processResolved do the work and pushes the same block on, so both entry points share one loop.
 * That loop reads the parameter through m_pan unchecked, so the pointer must be set by the
 * constructor or by loading first.
 */
#include "processing/concreteAdapter/Pan.h"

#include <algorithm>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "com/qebError/QEBError.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/dspTools/GainLoops.h"
#include "processing/parameter/Parameter.h"

namespace processing {

namespace {

constexpr int kPiece = 8;

}  // namespace

Pan::Pan() = default;

Pan::Pan(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo) : ProcessAdapter(hostInfo, 1, 1)
{
    setName("Pan");
    getOutputNode(0)->setName("PanAdapter_Output");
    getInputNode(0)->setName("PanAdapter_Input");
    m_pan = parameter::Parameter::create(0);
    m_pan->setName("Pan");
    m_pan->setValue(0.5f);
}

Pan::~Pan() = default;

void Pan::process(int n)
{
    Frames& block = getInputNode(0)->popFrames();
    // processResolved ignores the result and adds arguments, so the product is in block itself.
    processResolved(block, nullptr, false, n);
    getOutputNode(0)->pushAndCopy(block, n);
}

int Pan::blockLines(const void* (&lines)[kBlockLines]) const
{
    // The address of the member, not of the parameter, so this entry is valid even while m_pan is
    // empty. The return value says how many entries were filled.
    lines[0] = &m_pan;
    if (!m_pan)
        return 1;
    lines[1] = m_pan->valueLine();
    return 2;
}

void Pan::processResolved(Frames& block, Frames*, bool, int n)
{
    // A negative n becomes 0 and the loop does not run; a large one stops at the block's end.
    const int count = std::clamp(n, 0, block.getLength());
    float* left = block.channel(0);
    float* right = block.channel(1);
    // The position is read again every kPiece samples rather than every sample: an atomic load per
    // sample keeps the loop scalar, and a piece this short is still far below what a change from
    // another thread could be timed to.
    for (int done = 0; done < count; done += kPiece) {
        const float p = m_pan->getValue();
        // Both gains come from the one read, so they add up to 1 within a piece: 0.25 gives left
        // 0.75 and right 0.25. The last piece may be shorter: 20 samples run as 8, 8 and 4.
        gainLoops::scale(left + done, right + done, 1.f - p, p, std::min(kPiece, count - done));
    }
}

std::shared_ptr<parameter::Parameter> Pan::getParameter(int) const
{
    return m_pan;
}

template <class Archive>
void Pan::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<ProcessAdapter>(*this);
    ar & m_pan;
    if constexpr (Archive::is_loading::value) {
        // An archive can hold an empty pointer, which would otherwise only show up at the first
        // block.
        if (!m_pan)
            QEB_THROW(com::qebError::SerializationError, "Pan without its parameter");
    }
}

template void Pan::serialize(boost::archive::text_oarchive&, const unsigned int);
template void Pan::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
