#pragma once

#include <juce_core/juce_core.h>

// How the framework reads a text as a number, as far as the state restore must know it.
//
// A parameter's value comes back from a saved state as text, and everything that takes it as
// a number (the parameter state when it connects a tree to its parameters, and the restore's
// own check for values that are not finite) converts it the way juce::String::getDoubleValue
// does: white space, one sign, "nan" or "inf", then a mantissa of digits with at most one
// point, and only after a mantissa of at least one digit an exponent, 'e' or 'E', a sign and
// digits. The exponent's digits are accumulated in a 32-bit int, and the framework then adds
// the mantissa's digits beyond the 18th before the point to it; its MinGW build (the Windows
// plug-in) also subtracts the digits after the point for the fraction's part and scales by
// the negated result. Past the int's range any of these steps overflows, which is undefined
// behaviour. Only a text that gets there has to be refused; any other is read, stopping
// wherever the reading stops.
namespace NumberText
{
// True when the framework's reading of `text` as a number overflows its exponent. Mirrors
// both readings of JUCE 7.0.5's juce::CharacterFunctions::readDoubleValue, the one its MinGW
// build compiles and the one every other compiler does, choosing the one this build has, with
// the framework's own white-space and digit tests, so that the two agree in any locale.
bool exponentOverflows (juce::CharPointer_UTF8 text) noexcept;
} // namespace NumberText
