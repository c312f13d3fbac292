/*
 * Corrects the Turtle descriptions of an LV2 plug-in as plain text, without parsing the language.
 * Each corrector splits its input into lines, copies those it does not recognise and returns an
 * Outcome with either the new text or an error. Lines are matched down to their tabs and spaces,
 * so the match strings must follow the writer's layout exactly. Lines to be added are looked for
 * first, so text that was already corrected does not get them twice.
 */
#include "Lv2Description.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>

namespace Thudlantern::Lv2
{
namespace
{
const std::string valuePrefix = "\t\trdf:value ";
const std::string sidechainProperty = "\t\tlv2:portProperty lv2:isSideChain ;";

// Keeps empty lines, including the one after a final newline: "a\\nb\\n" gives "a", "b" and "".
// joinLines therefore restores the text exactly.
std::vector<std::string> splitLines (const std::string& text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    // The comparison includes the end, so that the empty piece after a final newline is still
    // added.
    while (start <= text.size())
    {
        const auto end = text.find ('\n', start);
        if (end == std::string::npos)
        {
            lines.push_back (text.substr (start));
            break;
        }
        lines.push_back (text.substr (start, end - start));
        start = end + 1;
    }
    return lines;
}

// compare stops at the end of a shorter string, so a line shorter than the prefix simply does not
// match.
bool startsWith (const std::string& s, const std::string& prefix) { return s.compare (0, prefix.size(), prefix) == 0; }

std::string joinLines (const std::vector<std::string>& lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + (i + 1 < lines.size() ? "\n" : "");
    return text;
}

Outcome corrected (const std::vector<std::string>& lines)
{
    Outcome outcome;
    outcome.ok = true;
    outcome.text = joinLines (lines);
    return outcome;
}

// The plug-in's type line, as JUCE writes it ("\ta lv2:Plugin ;") or as a correction left it.
bool isPluginType (const std::string& line)
{
    const std::string start = "\ta lv2:Plugin";
    // The length check makes sure that the closing " ;" lies after the start and does not overlap
    // it.
    return line.compare (0, start.size(), start) == 0 && line.size() >= start.size() + 2 && line.compare (line.size() - 2, 2, " ;") == 0;
}

// doap:Project last: it is what the plug-in's name and maintainer need, not a class to file it
// under.
std::string pluginType (const std::vector<std::string>& classes)
{
    // The class names are inserted as given: a single "lv2:CompressorPlugin" yields "a lv2:Plugin
    // , lv2:CompressorPlugin , doap:Project ;" after the tab.
    std::string line = "\ta lv2:Plugin , ";
    for (const auto& c : classes)
        line += c + " , ";
    return line + "doap:Project ;";
}
const std::string mboxPrefix = "\t\tfoaf:mbox <";

// "plug:NAME" alone on a line opens the description of a parameter or a group.
std::string subjectOf (const std::string& line)
{
    const std::string prefix = "plug:";
    if (! startsWith (line, prefix) || line.find_first_of (" \t") != std::string::npos)
        return {};
    return line.substr (prefix.size());
}
} // namespace

std::string formatValue (double value)
{
    if (std::abs (value - std::round (value)) < 1.0e-6)
        return std::to_string ((long long) std::llround (value));
    std::ostringstream out;
    out << std::setprecision (9) << value;
    return out.str();
}

// Makes one pass over the lines, remembering which parameter block it is in, and then checks that
// everything the corrections name was really met. A mismatch gives an error and no text.
Outcome correctDspTtl (const std::string& dspTtl, const Corrections& corrections)
{
    // Holds pointers into the caller's corrections, which must stay unchanged during the call.
    std::map<std::string, const ScalePoints*> pointsByIri;
    for (const auto& p : corrections.parameters)
        pointsByIri[p.iri] = &p;
    const std::set<std::string> sidechains (corrections.sidechainGroups.begin(), corrections.sidechainGroups.end());

    const auto lines = splitLines (dspTtl);
    std::vector<std::string> out;
    out.reserve (lines.size() + 16);

    // An entry is made at 0 as soon as a parameter's block is found, so a missing entry at the end
    // means that the block itself was not met.
    std::map<std::string, size_t> pointsSeen;
    std::set<std::string> sidechainGroupsSeen;
    int sidechainPorts = 0;
    // Set only inside the block of a parameter that has scale points to correct, whereas
    // inParameter is true in any parameter's block.
    const ScalePoints* current = nullptr;
    bool inParameter = false;
    bool pluginTyped = false;

    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        // The conditional makes a temporary string, which the reference keeps alive for this
        // iteration. On the last line it is empty and matches none of the patterns.
        const auto& next = i + 1 < lines.size() ? lines[i + 1] : std::string();

        if (line.empty())
        {
            current = nullptr;
            inParameter = false;
        }

        if (const auto subject = subjectOf (line); ! subject.empty())
        {
            current = nullptr;
            inParameter = next == "\ta lv2:Parameter ;";
            if (inParameter)
            {
                if (const auto found = pointsByIri.find (subject); found != pointsByIri.end())
                {
                    current = found->second;
                    pointsSeen[subject] = 0;
                }
            }
            else if (next == "\ta pg:InputGroup ;" && sidechains.count (subject) != 0)
            {
                out.push_back (line);
                out.push_back (next);
                // Steps onto the type line that was just copied, so i + 1 is now the line after
                // it, where an existing marker would stand.
                ++i;
                const auto marker = "\tpg:sideChainOf plug:" + corrections.mainInputGroup + " ;";
                if (i + 1 >= lines.size() || lines[i + 1] != marker)
                    out.push_back (marker);
                sidechainGroupsSeen.insert (subject);
                continue;
            }
        }

        // Drops the property only at one tab inside a parameter block. The ports' own properties
        // are indented by two tabs and stay.
        if (inParameter && startsWith (line, "\tlv2:portProperty "))
            continue;

        if (isPluginType (line))
        {
            pluginTyped = true;
            out.push_back (pluginType (corrections.pluginClasses));
            continue;
        }

        if (startsWith (line, mboxPrefix))
        {
            // An empty address is filled from the corrections, and if that is empty too the whole
            // line is dropped. "mailto:" is added only when there is no colon yet, so it is not
            // doubled.
            auto address = line.substr (mboxPrefix.size(), line.find ('>') - mboxPrefix.size());
            if (address.empty())
                address = corrections.maintainerEmail;
            if (! address.empty())
                out.push_back (mboxPrefix + (address.find (':') == std::string::npos ? "mailto:" : "") + address + "> ;");
            continue;
        }

        if (current != nullptr && startsWith (line, valuePrefix))
        {
            // The n-th value line of the block gets the n-th value of the list: with 0, 0.5 and 1,
            // the third line is written as 1. The index is checked first, so a fourth line gives
            // an error instead of a read past the end.
            auto& index = pointsSeen[current->iri];
            if (index >= current->values.size())
                return { false, {}, "parameter " + current->iri + " has more scale points than it has steps" };
            out.push_back (valuePrefix + formatValue (current->values[index++]) + " ;");
            continue;
        }

        out.push_back (line);

        // The property goes directly after the group line unless it is already there. The port is
        // counted in both cases, for the check at the end.
        for (const auto& group : sidechains)
        {
            if (line == "\t\tpg:group plug:" + group + " ;")
            {
                ++sidechainPorts;
                if (next != sidechainProperty)
                    out.push_back (sidechainProperty);
            }
        }
    }

    // Too many points were refused in the loop, so a difference in count here means too few.
    for (const auto& p : corrections.parameters)
    {
        const auto seen = pointsSeen.find (p.iri);
        if (seen == pointsSeen.end())
            return { false, {}, "the description has no scale points for parameter " + p.iri };
        if (seen->second != p.values.size())
            return { false,
                     {},
                     "parameter " + p.iri + " has " + std::to_string (seen->second) + " scale points, expected " +
                         std::to_string (p.values.size()) };
    }
    for (const auto& group : sidechains)
        if (sidechainGroupsSeen.count (group) == 0)
            return { false, {}, "the description has no input group " + group };
    if (! sidechains.empty() && sidechainPorts == 0)
        return { false, {}, "the description has no ports in the sidechain groups" };
    if (! pluginTyped)
        return { false, {}, "the description does not type the plug-in" };

    return corrected (out);
}

// Removes objects listed under the wrong predicate and copies the other lines. The list being read
// ends at the first line with fewer than two leading tabs.
Outcome correctUiTtl (const std::string& uiTtl)
{
    // JUCE lists the no-user-resize feature among the UI's extension data and the options interface
    // (extension data) among its optional features; each stays in the list it belongs to.
    const std::map<std::string, std::string> misplaced { { "\tlv2:extensionData", "ui:noUserResize" },
                                                         { "\tlv2:optionalFeature", "opts:interface" },
                                                         { "\tlv2:requiredFeature", "opts:interface" } };
    std::vector<std::string> out;
    std::string list; // the predicate whose objects follow, one a line
    for (const auto& line : splitLines (uiTtl))
    {
        if (misplaced.count (line) != 0)
            list = line;
        else if (! startsWith (line, "\t\t"))
            list.clear();

        if (! list.empty() && startsWith (line, "\t\t" + misplaced.at (list) + " "))
        {
            // The last object ends the statement: the one before it takes over its ending.
            if (line.back() != ',' && ! out.empty() && ! out.back().empty() && out.back().back() == ',')
                out.back().back() = line.back();
            continue;
        }
        out.push_back (line);
    }
    return corrected (out);
}

// Adds a declaration of the program key as a property, unless the manifest already has one. It
// gives an error when no preset stores its state under that key.
Outcome correctManifestTtl (const std::string& manifestTtl, const std::string& programKeyIri)
{
    auto lines = splitLines (manifestTtl);
    const auto subject = "<" + programKeyIri + ">";
    if (std::find (lines.begin(), lines.end(), subject) != lines.end())
        return corrected (lines);
    if (manifestTtl.find ("\tstate:state [ " + subject) == std::string::npos)
        return { false, {}, "the description has no program preset stored under " + programKeyIri };

    // Trailing blank lines are removed so that exactly one separates the new block from the text
    // before it. The empty string at the end of the block gives the file its final newline.
    while (! lines.empty() && lines.back().empty())
        lines.pop_back();
    lines.insert (lines.end(), { "", subject, "\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;", "\trdfs:label \"program\" ;",
                                 "\trdfs:range xsd:int .", "" });
    return corrected (lines);
}
} // namespace Thudlantern::Lv2
