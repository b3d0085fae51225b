#pragma once

// The text of a state blob, checked before the framework's XML reader is given it.
//
// That reader trusts its input: on text that is merely unusual it can read past the end of
// its buffer, recurse until the stack runs out, expand entities for ever or loop on the same
// characters. A blob comes from whatever a project file holds, so the restore hands the
// reader only text of the kind a save writes: strictly valid UTF-8 forming one well-formed
// element tree, in a plain subset of XML that the reader handles safely. Everything a save
// of this plug-in has ever written (an XML declaration, elements with quoted attributes,
// the five named references and numeric character references) lies inside that subset.

namespace StateText
{
// The most element start tags a restored text may hold. A state has seven (the root and
// six parameters); every nesting level costs the reader, the tree conversion and each later
// save one level of recursion, so the limit also bounds the depth.
constexpr int mostElements = 256;

// The most attributes a restored text may hold in all, not counting those named "id" and
// "value". A state has none of them: its attributes are each parameter's id and value, the
// only ones a save ever adds (to a parameter's element), so whatever a restore took, its
// save is taken again. The framework keeps every attribute name in one sorted array for the
// whole process and moves every name behind a new one to insert it, so n new names cost it
// about n * n / 2 moves, and a save writes each attribute of an element by searching the
// ones written before it. Ids and values are two names whatever
// their number, and at most two of an element's attributes.
constexpr int mostAttributes = 1024;

// The most characters of one attribute value that are references, or that a save writes as
// references: every character but the ASCII letters and digits, the space and the marks
// .,;:-()_+=?!$#@[]/|*%~{}'\ (the framework writer's plain characters). The reader appends
// a reference to the value read so far by measuring and often copying all of it (a string it
// appends to gets no spare room beyond four bytes), so n references in a value cost it n
// times the value's length.
// Counting what a save writes as references lets the save of any value taken be taken again.
// A state's values are plain numbers.
constexpr int mostReferencesPerValue = 1024;

// True for text the reader may be given: `numBytes` bytes of strictly valid UTF-8 (no zero
// byte among them) that form, in this order, an optional XML declaration at the very start,
// one element with its attributes and content, and nothing else but white space and
// comments around it. Every element is closed by its own name, no element repeats an
// attribute, references are complete and name valid characters, and no document type
// declaration, processing instruction or CDATA section appears. Within the limits above;
// the time taken grows with the text's length alone.
bool isWellFormed (const unsigned char* text, int numBytes) noexcept;

// The check applied to a whole blob, on the text the framework would parse from it: the
// smaller of the bytes present and the blob's length field, up to the first zero byte.
// Blobs the framework refuses unread (8 bytes or fewer, a length field below 1) pass, as
// they never reach the reader.
bool isSafeToParse (const void* data, int sizeInBytes) noexcept;
} // namespace StateText
