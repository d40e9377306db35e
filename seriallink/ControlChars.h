#pragma once

// Control bytes of the serial scale protocols.
namespace ctl {

constexpr char ENQ = 0x05;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;
constexpr char EOT = 0x04;
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ETB = 0x17;

}  // namespace ctl
