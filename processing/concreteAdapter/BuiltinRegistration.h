#pragma once
// Files every built-in processor with the model factory: its creators under its type name
// ("internal.Volume", "internal.InputSwitch" with a count creator and 2 inputs by default, both
// "private_int.DCTester" and "internal-private.DCTester", ...) and its class's archive
// registration. The module does it for the process-wide factory while it loads, before any plug-in
// instance exists.

namespace kel::processing {
class ModelFactory;
}

namespace processing {

/// Files the built-in processors, in their fixed order, with `factory`; a name that already has
/// its plain creator is refused and keeps what it had. Returns how many registrations were
/// accepted (16 into an empty factory: the switches and steps file a count and a plain creator).
int registerBuiltinProcessors(kel::processing::ModelFactory& factory);

}  // namespace processing
