#pragma once
// The audio engine as the program's logic calls it: one routine per call of the old engine
// library, under the same names. Positions and lengths count bytes of 44.1 kHz 16-bit stereo
// output (one bar = 302400); volumes run 0-32767; gain 256 is unity.
//
// Engine is the real implementation (engine.h); tests use a recording fake of this interface.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/export_format.h"
#include "engine/audio/voice_param.h"
#include "platform/image.h"

namespace nubo {

class MappedFile;

// The arguments of APlay, in the engine's order.
struct PlayRequest {
    int SampleNo = 0;
    const MappedFile* Archive = nullptr;       // open archive of the sample (sources 2-6, 9) or null
    const MappedFile* SourceArchive = nullptr; // the same for source 1, or null
    int64_t ByteLength = 0;                    // 0 with Offset 0 for a wave file (source 99)
    int64_t Offset = 0;
    int Source = 0;                            // the sample's source code
    std::string FileName;                      // wave file for source 99
    int Track = 0;                             // 0-16
    int64_t zeitpos = 0;                       // output position
    int64_t Dauer = 0;                         // bytes to play
    int64_t sprung = 0;                        // bytes skipped into the sample
    int Gain = 256;                            // 256 = unity
    int Flags = 0;                             // 256: the intro music, played from FileName
};

// What RWaveParam sets; each acts at once.
enum class WaveParam {
    LongScreenWork,  // 1: long screen work begins, 0: it ended (the mixer runs on its own and needs no warning)
    TrackVolume,     // index: the track 0-16; volume 0-32767
    Step,            // index: step 0-63 of the hyper generator's sequence; 0 rest, 1-18 a row
    ChainLength,     // the sequence's chain slots in use (1-4); counts from the next step
    Scale,           // 1: the rows step in semitones, 0: the A minor scale; from the next step
};

// The clocks AGetTime reads, in milliseconds.
enum class EngineClock {
    Mix,    // the timeline heard since AStart
    Voice,  // the studio voice since its start (in matrix mode, since the sequence's step 0)
};

// The engine's working files in the private temporary folder, named by what they hold.
enum class EngineFile {
    Take = 0,         // removed before a recording starts
    Spare = 1,        // kept free for the program
    Metronome = 2,    // the metronome's click, prepared for the time-stretch studio
    HyperSound = 14,  // the hyper generator's sound, converted for the studio voice
};

class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    // Start-up.
    virtual void ATyp(int mode) = 0;
    virtual int ADevice(int n) = 0;
    virtual int AInit() = 0;                        // status bits 1 (no device: ask), 0x20 (warn)
    virtual std::string AGetString(EngineFile f) = 0;  // the working file's path ("" without a folder)
    virtual void ASelectMic() = 0;
    virtual void ASetPfad(std::string& dir) = 0;    // may rewrite dir
    virtual int32_t ANummer() = 0;                  // build number
    virtual void AFenster() = 0;
    virtual int DStart(int n) = 0;                  // status; bit 2 = start failed
    virtual int AMemory() = 0;

    // Shutdown, in this order.
    virtual void AStop() = 0;
    virtual void ADSoff() = 0;
    virtual void AExit() = 0;
    virtual void AEnd() = 0;

    // Transport.
    virtual bool APlay(const PlayRequest& r) = 0;   // false: the piece cannot play (reported)
    virtual void AStart(int64_t limit) = 0;
    virtual void APos(int64_t limit) = 0;
    virtual void ASetFader(int a, int b) = 0;
    virtual int64_t AGetTime(EngineClock clock) = 0;
    virtual void RTimer() = 0;
    virtual void DPlayUpdate() = 0;
    virtual void ASetCur(int n) = 0;

    // Mix settings; they act at once.
    virtual void RWaveParam(WaveParam param, int index, int value) = 0;  // index: the track or step
    void RWaveParam(WaveParam param, int value) { RWaveParam(param, 0, value); }
    virtual void AMitte(int track, int mode) = 0;   // 0 both, 1 left only, 2 right only, 3 silent
    virtual void ASetPitch(int p) = 0;              // PitchFromTempo(tempo), engine/audio/pitch.h
    // Key lock: the tempo stretches time and keeps the key instead of resampling the mix.
    virtual void SetKeyLock(bool on) { (void)on; }
    virtual int ALautGet(int n) = 0;                // master volume
    virtual void ALautSet(int v) = 0;

    // Studios: the studio voice. SetVoiceParam sets one of its parameters (voice_param.h); each
    // acts at once. RWaveLaden loads a source (an archive slice when archive is given, else a wave
    // file) and plays it; ("", 123, ...) restarts the loaded one. False: nothing could be loaded.
    // The hyper generator: its sequence is set by RWaveParam (Step, ChainLength, Scale).
    // PlayMatrix(p): the sequence starts from step p - 1 (0: the first); a playing sequence goes
    // there at once. MatrixMode: the loaded source plays as the sequence, from now (a playing sound
    // turns into it) until RWaveStop; a source loaded meanwhile becomes the sequence's sound, and one
    // that cannot be loaded leaves the sequence running silent.
    // WriteVoiceTo(path): the voice's processed sound (one pass of its source) goes to that wave
    // file; after ArmVoiceTake, instead, the voice's own output goes there while it plays, from its
    // next start until EndVoiceTake completes the file.
    virtual void SetVoiceParam(VoiceParam param, int value) { (void)param; (void)value; }
    virtual void PlayMatrix(int position) { (void)position; }
    virtual void MatrixMode() {}
    virtual void ArmVoiceTake() {}
    virtual void EndVoiceTake() {}
    virtual void WriteVoiceTo(const std::string& path) { (void)path; }
    // The time stretch: while converting, a source loaded is only a result's (the voice does not
    // play it). MetroSong clicks the song's beats at its tempo, counted from the song's first
    // frame (a take recording along with it); SetVoiceParam(kMetroStop, 0) ends it.
    virtual void SetKonvertMode(bool converting) { (void)converting; }
    virtual void MetroSong(int tempo) { (void)tempo; }
    virtual bool RWaveLaden(const std::string& file, int mode, const MappedFile* archive, int64_t offset,
                            int64_t length) {
        (void)file; (void)mode; (void)archive; (void)offset; (void)length;
        return false;
    }
    virtual void RWaveStop() {}
    // Converts a sound (a wave file, or an archive slice when archive is given) to a 44.1 kHz
    // 16-bit stereo wave at temp, for the studio voice to play. mode and flags are 0. False, and
    // no file at temp, when nothing could be converted.
    virtual bool RWavToTemp(const std::string& source, const std::string& temp, int mode, const MappedFile* archive,
                            int64_t offset, int64_t length, int flags) {
        (void)source; (void)temp; (void)mode; (void)archive; (void)offset; (void)length; (void)flags;
        return false;
    }
    virtual bool VoiceSounding() { return false; }  // the studio voice plays or rings out

    // Recording.
    virtual int ARecTimer() = 0;                    // status; bit 0x10 = take cut short
    virtual int AGetInput() = 0;
    virtual void ARecInput(int level) { (void)level; }  // recording input level
    virtual int ARecPegel() = 0;                    // output level for the meters (the studio voice's while it sounds)
    // A take from the sound card's input into a wave file. ARecTest opens the input and prepares
    // the file: 0 when either cannot be done, 1 when the take would be recorded but the mix not
    // heard meanwhile (no output, or ARecDuplex("test") asked for that answer), 2 when both work.
    // The take begins with the next AStart after SetRecMode(true), at the timeline's first frame;
    // ARecStop completes the file and returns the status (bit 0x10: cut short).
    virtual int ARecTest(const std::string& path) { (void)path; return 0; }
    virtual void SetRecMode(bool on) { (void)on; }
    virtual void ARecDuplex(const std::string& mode) { (void)mode; }
    virtual int ARecStop() { return 0; }
    // ARecPegel(1): the input's level for the recording meter, 0-32767, the highest since the last
    // ask (reading it keeps the input open for the meter); any other n: ARecPegel().
    int ARecPegel(int n) { return n == 1 ? RecInputLevel() : ARecPegel(); }
    virtual int RecInputLevel() { return 0; }

    // Files.
    virtual bool AExport(const std::string& file, int64_t bytes) = 0;  // ("", 0) closes
    // What the last export left out: the sounds of pieces that could not play while it ran.
    virtual std::vector<std::string> AExportLeftOut() { return {}; }
    // The format, tags, gain and shape (stems) of the next AExport; each export uses them once.
    virtual void AExportOptions(const ExportOptions& options) { (void)options; }
    // The loudness of what the last completed export wrote (invalid when it failed).
    virtual Loudness AExportLoudness() { return {}; }
    virtual int64_t AWaveDauer(const std::string& file) = 0;           // bytes of a wave file
    virtual int64_t BWaveDauer(const MappedFile* archive, int64_t offset) = 0;
    // True for a sound whose coder may have padded its end with silence no tag accounts for (an
    // MP3): its length may run a little past the music it holds.
    virtual bool AWavePadded(const std::string&) { return false; }
    virtual int64_t AGetFree(const std::string& path) = 0;             // free MB
};

}  // namespace nubo
