/*
 * Keeps two parameters in step by listening to both. A change on one side runs through the
 * operators, forwards or inverted, and reaches follow, which either writes the other side at once
 * or, with inertia set, hands it to the one animation both sides share. On the audio thread glides
 * and inertia texts are only noted in atomics, and startNotedGlides carries them out later. The
 * listeners need the self reference, the parameters and the operator list in place before they are
 * connected, both in create and after loading.
 */
#include "processing/parameter/ParameterConnection.h"

#include <algorithm>
#include <string>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/weak_ptr.hpp>

#include "com/qebError/QEBError.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/base/AudioThread.h"
#include "processing/parameter/ConnectionOperator.h"
#include "processing/parameter/Parameter.h"

namespace processing::parameter {

namespace {

constexpr int kInertiaInterval = 30;  // ms between glide steps
// Passed to valueToIndex, which gives kinds 0 to 3; a type value of 0.5 selects 2.
constexpr int kCurveCount = 4;        // lin, quad, quart, quint

using Tween = vardun::tavik::components::defaultTweens::DynamicTween<double>;

}  // namespace

// The fraction is cut off, not rounded: 0.25 gives 500, but 0.7 as a float lies just below 0.7 and
// gives 1399.
int inertiaMilliseconds(float value) noexcept
{
    const double ms = static_cast<double>(value) * 2000.0;
    return static_cast<int>(ms);
}

ParameterConnection::~ParameterConnection() = default;

// Source and target must not be null, since connecting the listeners dereferences both.
std::shared_ptr<ParameterConnection> ParameterConnection::create(const std::shared_ptr<Parameter>& source,
                                                                 const std::shared_ptr<Parameter>& target)
{
    auto connection = std::make_shared<ParameterConnection>();
    connection->m_source = source;
    connection->m_target = target;
    connection->createInertiaParameters();
    // Has to precede connectListeners: each listener copies this weak reference, and a copy of an
    // empty one would never lock, leaving the handlers silent.
    connection->m_self = connection;
    connection->connectListeners();
    return connection;
}

// New parameters hold 0, which means no glide and the first curve. The texts are written by hand
// to match, as no listener is connected yet to derive them.
void ParameterConnection::createInertiaParameters()
{
    m_inertiaDuration = Parameter::create(0);
    m_inertiaDuration->setName("Inertia Duration");
    m_inertiaDuration->setDisplayText("0 ms");
    m_inertiaDuration->setUnitText("ms");
    m_inertiaType = Parameter::create(0);
    m_inertiaType->setName("Inertia Type");
    m_inertiaType->setDisplayText("lin");
}

void ParameterConnection::ensureAnimation()
{
    if (m_animation)
        return;
    // Made here rather than on the first glide, so that a glide requested on the audio thread
    // allocates nothing.
    m_animation = InertiaAnimation::create(0.0, 0.0, inertiaMilliseconds(m_inertiaDuration->getValue()),
                                           kInertiaInterval);
    m_animation->setTweenKind(valueToIndex(m_inertiaType->getValue(), kCurveCount));
}

void ParameterConnection::connectListeners()
{
    ensureAnimation();
    // Drops the earlier connections first, so that connecting again does not make a handler run
    // twice per change.
    m_listeners.clear();
    listen(*m_source, &ParameterConnection::onSourceChanged);
    listen(*m_target, &ParameterConnection::onTargetChanged);
    listen(*m_inertiaDuration, &ParameterConnection::onInertiaDurationChanged);
    listen(*m_inertiaType, &ParameterConnection::onInertiaTypeChanged);
    for (const auto& op : *m_operators.load())
        connectOperatorListeners(*op);
}

void ParameterConnection::connectOperatorListeners(const ConnectionOperator& op)
{
    // An operator need not have parameters; one without them has nothing to listen to.
    const auto* owner = dynamic_cast<const HasParameter*>(&op);
    if (!owner)
        return;
    for (int i = 0; i < owner->getNumParameters(); ++i) {
        auto parameter = owner->getParameter(i);
        if (!parameter)
            continue;
        listen(*parameter, &ParameterConnection::resendSource);
    }
}

void ParameterConnection::listen(Parameter& p, void (ParameterConnection::*handler)(float))
{
    // The locked pointer keeps the connection alive until the handler returns, even if its last
    // other owner lets go meanwhile.
    m_listeners.emplace_back(p.addValueChangedListener([weak = m_self, handler](void*, float v) {
        if (auto self = weak.lock())
            (self.get()->*handler)(v);
    }));
}

// Relies on setValue announcing a value that did not change. The source's other listeners hear it
// too.
void ParameterConnection::resendSource(float)
{
    // Resending the source's own value recomputes the target through the changed operator.
    m_source->setValue(m_source->getValue());
}

std::shared_ptr<Parameter> ParameterConnection::getParameter(int index) const
{
    switch (index) {
    case 0:
        return m_inertiaDuration;
    case 1:
        return m_inertiaType;
    default:
        return nullptr;
    }
}

// Publishes an extended copy, so a handler that is walking the old list finishes on it. The target
// is not recomputed here; the new operator takes effect at the next change of the source, the
// target or an operator parameter.
void ParameterConnection::addOperator(const std::shared_ptr<ConnectionOperator>& op)
{
    if (!op)
        return;
    auto list = std::make_shared<OperatorList>(*m_operators.load());
    list->push_back(op);
    m_operators.store(std::move(list));
    connectOperatorListeners(*op);
}

void ParameterConnection::removeOperator(const std::shared_ptr<ConnectionOperator>& op)
{
    auto list = std::make_shared<OperatorList>(*m_operators.load());
    auto it = std::find(list->begin(), list->end(), op);
    if (it == list->end())
        return;
    list->erase(it);
    m_operators.store(std::move(list));
}

void ParameterConnection::onSourceChanged(float v)
{
    // Holding the snapshot keeps this list and its operators alive for the whole walk, even if an
    // edit replaces it.
    const auto operators = m_operators.load();
    for (const auto& op : *operators)
        v = op->transform(v);
    follow(m_target, v);
}

void ParameterConnection::onTargetChanged(float v)
{
    // The inverse of a chain undoes its last operator first.
    const auto operators = m_operators.load();
    // With an offset of 0.6 followed by a factor of 2, 0.3 became 0.4 and then 0.8; going back,
    // 0.8 must be halved to 0.4 before the offset takes it to 0.3.
    for (auto it = operators->rbegin(); it != operators->rend(); ++it)
        v = (*it)->inverseTransform(v);
    follow(m_source, v);
}

void ParameterConnection::follow(const std::shared_ptr<Parameter>& p, float v)
{
    if (p->getValue() == v)
        return;
    if (m_inertiaDuration->getValue() == 0.f) {
        // setValue calls the other side's handler before it returns, and the flag drops that echo.
        // With an offset of 1, a source at 0.8 asks for 1.3; the target clamps to 1, and its
        // handler would otherwise pull the source to 0.5.
        if (m_updating.exchange(true))
            return;
        p->setValue(v);
        m_updating.store(false);
        return;
    }
    glide(p, v);
}

void ParameterConnection::glide(const std::shared_ptr<Parameter>& p, float v)
{
    if (AudioThread::isCurrent()) {
        noteGlide(p == m_source ? 0 : 1, v);
        return;
    }
    ensureAnimation();
    if (!m_animation->claim(p))
        return;  // the animation drives the other side: one glide at a time
    const double end = static_cast<double>(v);
    // Returns the previous end value, so a repeated request for the end that a running glide
    // already heads for does not start it again.
    const double oldEnd = m_animation->retarget(static_cast<double>(p->getValue()), end);
    // A stopped animation starts even toward its previous end value: the parameter may have been
    // moved away from it since, and skipping the start would leave it claimed and frozen.
    if (end != oldEnd || !m_animation->isRunning())
        m_animation->start();
}

void ParameterConnection::noteGlide(int side, float v) noexcept
{
    const auto slot = static_cast<std::size_t>(side);
    m_notedValue[slot].store(v, std::memory_order_relaxed);
    // The order is released after the value is stored, so whoever reads this order also sees that
    // value or a newer one. The added 1 keeps 0 free to mean that nothing is noted.
    m_notedOrder[slot].store(m_noteCounter.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_release);
    m_glideStart.request();
}

void ParameterConnection::startNotedGlides()
{
    // Cleared before the texts are written: a change arriving during the update sets it again and
    // requests another run.
    if (m_textsStale.exchange(false, std::memory_order_acq_rel))
        showInertiaTexts();
    // In the order they were asked for: the first one claims the animation, as it would have on
    // the audio thread.
    std::uint64_t order[2] = {m_notedOrder[0].exchange(0, std::memory_order_acquire),
                              m_notedOrder[1].exchange(0, std::memory_order_acquire)};
    // The smaller nonzero order goes first: {5, 3} starts with the target, {5, 0} with the source
    // and {0, 3} with the target.
    const int first = order[1] != 0 && (order[0] == 0 || order[1] < order[0]) ? 1 : 0;
    for (int side : {first, 1 - first}) {
        if (order[side] == 0)
            continue;
        const auto& p = side == 0 ? m_source : m_target;
        // Both sides are empty in a connection made for an archive until they have been read.
        if (p)
            glide(p, m_notedValue[static_cast<std::size_t>(side)].load(std::memory_order_relaxed));
    }
}

void ParameterConnection::onInertiaDurationChanged(float value)
{
    ensureAnimation();
    m_animation->setDuration(inertiaMilliseconds(value));
    showInertiaTexts();
}

void ParameterConnection::onInertiaTypeChanged(float value)
{
    ensureAnimation();
    m_animation->setTweenKind(valueToIndex(value, kCurveCount));
    showInertiaTexts();
}

// Reads the current values instead of taking one as an argument, so a deferred call shows the
// latest setting, such as "500 ms" for 0.25.
void ParameterConnection::showInertiaTexts()
{
    if (AudioThread::isCurrent()) {
        m_textsStale.store(true, std::memory_order_release);
        m_glideStart.request();
        return;
    }
    m_inertiaDuration->setDisplayText(std::to_string(inertiaMilliseconds(m_inertiaDuration->getValue())) + " ms");
    m_inertiaType->setDisplayText(Tween::kindName(valueToIndex(m_inertiaType->getValue(), kCurveCount)));
}

template <class Archive>
void ParameterConnection::serialize(Archive& ar, const unsigned int version)
{
    ar & m_source;
    ar & m_target;
    OperatorList operators = *m_operators.load();
    ar & operators;
    // Loading does not pass through create, so the self reference that the listeners copy has to
    // come from the archive.
    ar & m_self;
    if (Archive::is_saving::value || version >= 1) {
        ar & m_inertiaDuration;
        ar & m_inertiaType;
    }
    if constexpr (Archive::is_loading::value) {
        if (!m_source || !m_target)
            QEB_THROW(com::qebError::SerializationError, "parameter connection without source or target");
        // The handlers call each operator without a null check, so empty entries must not reach
        // the published list.
        operators.erase(std::remove(operators.begin(), operators.end(), nullptr), operators.end());
        m_operators.store(std::make_shared<const OperatorList>(std::move(operators)));
        // If either setting is absent, both are made anew, replacing one that was read. This must
        // precede connectListeners, which dereferences them.
        if (version == 0 || !m_inertiaDuration || !m_inertiaType)
            createInertiaParameters();
        connectListeners();
    }
}

template void ParameterConnection::serialize(boost::archive::text_oarchive&, const unsigned int);
template void ParameterConnection::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing::parameter
