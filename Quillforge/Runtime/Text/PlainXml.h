#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace Quillforge
{
// The root element of XML text that may come from anywhere (a host's saved chunk, a settings file
// someone edited), or nothing. The framework's reader is handed only clean UTF-8 without a zero
// byte, in plain XML (an optional declaration, elements, attributes in quotes, text, the five
// named escapes and numeric ones: no comments, document types or processing instructions) whose
// elements nest no deeper than `maximumDepth`; and only a document that parses without error is
// returned.
std::unique_ptr<juce::XmlElement> parsePlainXml (const void* text, size_t size, int maximumDepth);
} // namespace Quillforge
