// The MIDI interface drivers: the interface in use, the receive ring that the
// receive handler fills and KEYBOAD reads, the transmit queue that interrupt
// handlers fill and drain, immediate output and the note output operations.
//
// The two interfaces are the machine's byte devices: the board
// (machine().board(), MIDI_IF 2) and the serial port (machine().serial(),
// MIDI_IF 1). Handlers run on device and timer threads holding the interrupt
// lock; the main loop reads the receive ring without it.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace stepstaff::platform {
class MidiDevice;
}

namespace stepstaff {

// ---- Interface selection and port table ------------------------------------

// 0 = no interface (output discarded, KEYBOAD reports nothing), 1 = serial
// port, 2 = board.
extern int Throu;  // 1: played keys are echoed to the MIDI output
extern std::atomic<int> MIDI_IF;

// The port table that start-up fills before anything else here runs. The
// values are the original port words; DATA_PORT tells which device the
// receive handler is installed on (0x30 serial port, 0xE0D0 board).
extern uint16_t DATA_PORT;
extern uint16_t STATUS_PORT;
extern uint16_t COMMAND_PORT;
extern uint8_t INT_VECTOR;
extern uint8_t INT_MASK;

// The board driver's own fixed port words.
constexpr uint16_t io_data = 0xE0D0;
constexpr uint16_t io_command = 0xE0D2;
constexpr uint16_t io_status = 0xE0D2;
constexpr uint16_t kSerialDataPort = 0x30;

// Fills the port table for interface 1 (serial port) or 2 (board).
void set_port_table(int midi_if);

// The device the port table names, or null when it names none or there is
// no machine.
platform::MidiDevice* midi_device();

// ---- Receive side -----------------------------------------------------------

// Large enough for any burst the host's MIDI threads deliver at once (a
// whole JACK period of notes, a controller sweep) while the loop reads one
// message a pass.
constexpr int kMidiBuffSize = 65536;
constexpr uint8_t kMidiBuffEnd = 0xFF;  // stands at the write position

extern std::atomic<uint8_t> MIDI_BUFF[kMidiBuffSize];
extern std::atomic<int> MIDI_BUFF_WP;   // advanced only by the handlers
extern std::atomic<int> MIDI_BUFF_RP;   // advanced only by KEYBOAD
extern std::atomic<uint8_t> MIDI_RUNNING;  // KEYBOAD's running status, 0x90 at start
extern std::atomic<int> EDITF;          // 1 = received bytes are stored; -2 = dropped

// The receive handler: drops F8, FD, FE and FF, stores the rest while EDITF
// is 1. Runs holding the interrupt lock.
void MIDI_RX_INT(uint8_t byte);
// Stores one byte at the write position and moves the end mark after it
// (handlers only: the clock handler stores the Stop it sees with this).
void midi_buff_put(uint8_t byte);
// Empties the ring: both positions at the start, the end mark there.
void midi_buff_clear();
// Bytes dropped because the ring was full, counted since start. A full ring
// keeps what it holds and drops what comes, so no message is cut in front.
extern std::atomic<uint32_t> Midi_buff_lost;
// True when KEYBOAD would take something now: a byte it consumes or a whole
// note. A note byte still waiting for its velocity does not count.
bool midi_message_ready();

// Next note or real-time message from the ring: note | velocity << 8, or
// 0x00FA / 0x00FB / 0x00FC, exclusive bytes as they are, 0x0000 for a 0
// data byte; low byte 0xFF = nothing to report. One message per call.
uint16_t KEYBOAD();
// When the last message KEYBOAD returned arrived, in the machine's now_us()
// time: the arrival of its last byte.
uint64_t keyboad_arrival_us();

// ---- Transmit queue ---------------------------------------------------------

// The queue holds 8,191 bytes (one position stays free so that full and empty
// differ). When it is full a new message is dropped whole; bytes already
// queued are never overtaken.
constexpr int kMidiQueueSize = 8192;
extern uint8_t Midi_transfer[kMidiQueueSize];
extern uint8_t* Midi_wptr;
extern uint8_t* Midi_rptr;
// -2 = no drain running (a handler may start one), 1 = a drain is running.
extern std::atomic<int> MIDI_T;

// Ring advance.
uint8_t* inc_mt(uint8_t* position);
// Appends one byte; a message that does not fit is dropped whole.
void MIDI_WRITE(uint8_t data);
// Sends every queued byte with midi_out, then MIDI_T = -2. Holds the
// interrupt lock, so bytes sent from the main loop never land inside it.
void MIDI_READ();
// Both pointers to the start, MIDI_T = -2: start of playback or recording.
void reset_midi_queue();
// The end of every timer and clock handler: drain unless a drain runs.
void midi_flush();
// Bytes waiting in the queue.
int midi_queued();

// ---- Output -----------------------------------------------------------------

// Sends one byte now to the interface in use (nothing when MIDI_IF is 0).
void midi_out(uint8_t data);
// Sends a whole message now; no other output lands inside it.
void midi_out_message(const uint8_t* data, int count);
// The board's byte output.
void midi_out_mmk(uint8_t data);

// MIDI channel of track ch (INS of its TCH slot), or -1 when the track is
// muted (TCH 255) or ch or its slot is out of range.
int out_channel(int ch);
// Note-on (level 0: note-off) on track ch's channel, sent now; nothing on a
// muted track.
void sound_on(uint8_t note, uint8_t level, int ch);
// The same three bytes appended to the transmit queue.
void SOUND_WRITE(uint8_t note, uint8_t level, int ch);

// ---- Interfaces and handlers ------------------------------------------------

// Opens the board (the host's MIDI ports): 0 = it answered, -1 = no board
// (midi_message() says why). Again while open: keeps it and returns 0; a
// board that was lost is opened anew.
int set_midi_boad();
// Closes the board; at exit when MIDI_IF is 2.
void end_midi_boad();
// The serial port's baud clock. The host device runs at MIDI rate by itself
// (31,250 baud), so the divisor is kept only for the record.
void SET_MIDI_CLOCK(uint8_t divisor);
extern uint8_t Midi_clock_divisor;
// Opens the serial port: 0 = open, -1 = it cannot be had (midi_message()).
int SET_RS232C();

// A per-byte receive handler, the "vector" of the interface's line.
using MidiHandler = void (*)(uint8_t);
extern std::atomic<MidiHandler> MIDI_VECTOR;
extern MidiHandler OLD_MIDI_VECTOR;
// Handler that SET_MIDI_CLOCK_INT installs; the external sync code sets it.
extern std::atomic<MidiHandler> Midi_clock_int;

// Masks the line, installs MIDI_RX_INT, empties the ring, unmasks.
void SET_MIDI_INT();
// Masks the line and puts back the handler found before the first
// SET_MIDI_INT. The line stays masked.
void RESET_MIDI_INT();
void DISABLE_MIDI_INT();
void ENABLE_MIDI_INT();
// Like SET_MIDI_INT with Midi_clock_int in place of MIDI_RX_INT; the ring is
// left as it is. With no clock handler set, incoming bytes are ignored.
void SET_MIDI_CLOCK_INT();
// Replaces the handler on the line without touching the mask or the ring
// (a handler may call it to put MIDI_RX_INT back).
void set_midi_vector(MidiHandler handler);

// Why the device in use (or the last one tried) did not open or was lost;
// empty when all is well.
std::string midi_message();
// The reason a line was lost since the last call (device threads report
// losses at any time; the editor polls this to show them); empty if none.
std::string midi_loss_news();

// The start values: no interface, nothing installed, ring and queue empty,
// MIDI_RUNNING 0x90, EDITF 1.
void reset_midi_driver();

}  // namespace stepstaff
