#pragma once
// A handler of a window given to a helper that connects it later (a button
// maker, a menu maker, a queued step). It can only be made from a member
// function named in the code: a null member pointer, connected to a signal,
// would be called at address 0 on the first click, so passing nullptr (or a
// pointer only known at run time) is refused by the compiler.

template <class T>
class MemberSlot {
 public:
  using Pointer = void (T::*)();

  // consteval: every MemberSlot is checked while compiling.
  consteval MemberSlot(Pointer fn) : fn_(fn) {  // NOLINT(google-explicit-constructor): made at each call
    if (!fn) throw "a handler is required";
  }

  constexpr Pointer get() const { return fn_; }

 private:
  Pointer fn_;
};
