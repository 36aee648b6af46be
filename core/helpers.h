#pragma once
// Small byte, text and file-name helpers shared by the whole engine.

#include <cstddef>
#include <cstdint>
#include <string>

void CopyBytes(void* destination, const void* source, size_t length);  // forward, non-overlapping
void ZeroBytes(void* destination, size_t length);

// The byte width (1 or 2) of the code page 932 character that begins at text[0]: 2 when text[0]
// is a lead byte and text[1] a trail byte (and not NUL). `available` bounds the read: with fewer
// than 2 bytes available the answer is 1.
int CharWidthAt(const char* text, size_t available = 2);
int CharWidthAt(const std::string& text, size_t pos);
bool IsCp932LeadByte(uint8_t b);
bool IsCp932TrailByte(uint8_t b);
// Code page 932 is always in force for the lead-byte tests here; the pair is kept because text
// routines mark the end of a scan with RestoreCodePage.
void SwitchToCodePage932();
void RestoreCodePage();
bool CodePage932Active();

// True when a '.' occurs before the end of the name (within its first 260 bytes).
bool HasExtension(const std::string& name);
bool HasExtension(const char* name);
// Appends `extension` (with its dot) unless the name has one.
void AddDefaultExtension(std::string& name, const std::string& extension);
// Buffer form: fails (and leaves the name unchanged) when the result would not fit `size` bytes
// with its terminating NUL.
bool AddDefaultExtension(char* name, size_t size, const char* extension);

// Appends a backslash unless the text already ends in one (code page 932 aware: the second byte
// of a two-byte character is never taken for a backslash).
void AppendBackslash(std::string& path);
