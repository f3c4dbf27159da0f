#pragma once
// Objects with one selectable position that the editor and the scripts can read and set: the
// switch and step processors (their current input, output or step).

namespace com {

class IHasState {
public:
    /// Moves to `index` where the object allows it (switches take it modulo their count).
    virtual void setState(int index) = 0;
    /// The current position, or -1 while the object takes no part in processing.
    virtual int getState() = 0;

protected:
    ~IHasState() = default;
};

}  // namespace com
