/*
 * Serialises an Element tree to XML bytes. encodeXml writes the declaration and a blank line, then
 * writeElement walks the tree depth first, adding two spaces of indent per level and escaping
 * every attribute value. Lines end in "\r\n".
 */
#pragma once

// XML documents written in the framework's default text form (declaration, blank line,
// two-space indent, attributes wrapped past 60 characters, "\r\n" line ends), so a file the
// generator makes reads back and writes out byte for byte the same.

#include <cctype>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace xmltext
{

struct Element
{
    std::string tag;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<Element> children;

    // Overwrites the first attribute with this name, or else appends one. A name therefore keeps
    // the position where it was first set.
    void set (const std::string& name, const std::string& value)
    {
        for (auto& a : attributes)
            if (a.first == name)
            {
                a.second = value;
                return;
            }
        attributes.emplace_back (name, value);
    }
};

inline std::string escape (const std::string& text)
{
    std::string out;
    for (unsigned char c : text)
    {
        // Only letters, digits and the listed punctuation pass through unchanged. Any other byte,
        // such as a tab (9), becomes a numeric entity like "&#9;".
        if (std::isalnum (c) || (c != 0 && std::string (" .,;:-()_+=?!$#@[]/|*%~{}'\\").find ((char) c) != std::string::npos))
            out += (char) c;
        else if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '<')
            out += "&lt;";
        else
            out += "&#" + std::to_string ((int) c) + ";"; // ASCII only here
    }
    return out;
}

inline void writeElement (std::string& out, const Element& e, int indent)
{
    const std::string newLine = "\r\n";
    out += std::string ((size_t) indent, ' ') + "<" + e.tag;

    // Wrapped attributes line up one column past "<" plus the tag. For example, with indent 2 and
    // tag "KNOB", the new line gets 7 spaces.
    const size_t attributeIndent = (size_t) indent + e.tag.size() + 1;
    int lineLength = 0;
    for (const auto& a : e.attributes)
    {
        // The length is checked before an attribute is written, so a line can run past 60 by one
        // attribute. The first attribute never wraps.
        if (lineLength > 60)
        {
            out += newLine + std::string (attributeIndent, ' ');
            lineLength = 0;
        }
        const std::string text = " " + a.first + "=\"" + escape (a.second) + "\"";
        out += text;
        lineLength += (int) text.size();
    }

    // An element without children is written self-closed, and no text content is ever emitted.
    if (e.children.empty())
    {
        out += "/>";
        return;
    }

    out += ">";
    for (const auto& child : e.children)
    {
        out += newLine;
        writeElement (out, child, indent + 2);
    }
    out += newLine + std::string ((size_t) indent, ' ') + "</" + e.tag + ">";
}

inline std::vector<std::uint8_t> encodeXml (const Element& root)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";
    writeElement (out, root, 0);
    out += "\r\n";
    return { out.begin(), out.end() };
}
} // namespace xmltext
