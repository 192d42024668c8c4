#pragma once

// The character pairs the report text repair replaces, shared by the QString repair and the
// byte-level decoder that feeds the scanner's patterns.
namespace ReportTextRepair {

inline constexpr char16_t kLacuteL = 0x0139;    // "Ĺ": first half of Š, Ž, š, ž
inline constexpr char16_t kAdiaeresis = 0x00C4; // "Ä": first half of Č, Ć, đ, č, ć; alone "Đ"
inline constexpr char16_t kDStroke = 0x0110;    // "Đ"

// The letter that First followed by Second stands for, or 0 when the two are no pair.
constexpr char16_t RepairPair(char16_t First, char16_t Second) {
    if (First == kLacuteL) {
        switch (Second) {
        case 0x00A0:
            return 0x0160; // Š
        case 0x02DD:
            return 0x017D; // Ž
        case 0x02C7:
            return 0x0161; // š
        case 0x013E:
            return 0x017E; // ž
        default:
            return 0;
        }
    }
    if (First == kAdiaeresis) {
        switch (Second) {
        case 0x015A:
            return 0x010C; // Č
        case 0x2020:
            return 0x0106; // Ć
        case 0x2018:
            return 0x0111; // đ
        case 0x0164:
            return 0x010D; // č
        case 0x2021:
            return 0x0107; // ć
        default:
            return 0;
        }
    }
    return 0;
}

} // namespace ReportTextRepair
