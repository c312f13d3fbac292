#include "Lv2Description.h"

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

std::vector<std::string> splitLines (const std::string& text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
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

bool startsWith (const std::string& s, const std::string& prefix) { return s.compare (0, prefix.size(), prefix) == 0; }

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

Outcome correctDspTtl (const std::string& dspTtl, const Corrections& corrections)
{
    std::map<std::string, const ScalePoints*> pointsByIri;
    for (const auto& p : corrections.parameters)
        pointsByIri[p.iri] = &p;
    const std::set<std::string> sidechains (corrections.sidechainGroups.begin(), corrections.sidechainGroups.end());

    const auto lines = splitLines (dspTtl);
    std::vector<std::string> out;
    out.reserve (lines.size() + 16);

    std::map<std::string, size_t> pointsSeen;
    std::set<std::string> sidechainGroupsSeen;
    int sidechainPorts = 0;
    const ScalePoints* current = nullptr;

    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        const auto& next = i + 1 < lines.size() ? lines[i + 1] : std::string();

        if (line.empty())
            current = nullptr;

        if (const auto subject = subjectOf (line); ! subject.empty())
        {
            current = nullptr;
            if (next == "\ta lv2:Parameter ;")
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
                ++i;
                const auto marker = "\tpg:sideChainOf plug:" + corrections.mainInputGroup + " ;";
                if (i + 1 >= lines.size() || lines[i + 1] != marker)
                    out.push_back (marker);
                sidechainGroupsSeen.insert (subject);
                continue;
            }
        }

        if (current != nullptr && startsWith (line, valuePrefix))
        {
            auto& index = pointsSeen[current->iri];
            if (index >= current->values.size())
                return { false, {}, "parameter " + current->iri + " has more scale points than it has steps" };
            out.push_back (valuePrefix + formatValue (current->values[index++]) + " ;");
            continue;
        }

        out.push_back (line);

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

    Outcome outcome;
    outcome.ok = true;
    for (size_t i = 0; i < out.size(); ++i)
        outcome.text += out[i] + (i + 1 < out.size() ? "\n" : "");
    return outcome;
}
} // namespace Thudlantern::Lv2
