#pragma once
// The built-in table: one BuiltinKind row per built-in processor kind ("internal.Volume",
// "internal.InputSwitch" with a count creator and 2 inputs by default, "internal-private.DCTester"
// also filed as "private_int.DCTester", ...). The model factory, the editor's view registration, its
// default knobs and ports and the browsers all read it. The module files every row with the
// process-wide factory while it loads, before any plug-in instance exists.
//
// Threads: rows are added during start-up only (static initialisation, or a test before it makes
// anything); afterwards every thread may read the table without a lock.

#include <deque>
#include <string>
#include <typeindex>

#include "processing/concreteAdapter/BuiltinKind.h"

namespace kel::processing {
class ModelFactory;
}

namespace processing {

/// Every built-in kind, in its fixed order. References stay valid when rows are added.
const std::deque<BuiltinKind>& builtinKinds();

/// The row of a model type name ("internal.Volume", a former name "private_int.DCTester") or of a
/// processor class (builtinKey); null when no row has it.
const BuiltinKind* findBuiltinKind(const std::string& typeName);
const BuiltinKind* findBuiltinKind(std::type_index processor);

/// Appends a row and files it with the process-wide factory: a kind that lives outside the table's
/// file (a test's). Returns what registerBuiltinKind returns; a row whose type name the table has is
/// refused (0) and not appended.
int addBuiltinKind(BuiltinKind kind);

/// Files one row with `factory`: its former names, then its own. Returns how many registrations the
/// factory accepted; a name that already has its plain creator is refused and keeps what it had.
int registerBuiltinKind(kel::processing::ModelFactory& factory, const BuiltinKind& kind);

/// Files every row, in the table's order, with `factory`. Returns how many registrations were
/// accepted (16 into an empty factory for the module's table: the switches and steps file a count
/// and a plain creator, the DC tester two names).
int registerBuiltinProcessors(kel::processing::ModelFactory& factory);

}  // namespace processing
