// Ogg Vorbis encoding through Debian's libvorbisenc.
#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <fstream>

#include "Synth.h"

namespace sounds {

// Opening the stream truncates the file first, so a refused rate or quality leaves an empty file
// behind a false return. Frames are counted as size / 2, so a lone sample at the end of an
// odd-sized buffer is not encoded.
bool writeOgg(const std::filesystem::path& file, const std::vector<float>& stereo, int rate, float quality) {
    std::ofstream out(file, std::ios::binary);
    if (!out) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, rate, quality) != 0) {
        std::fprintf(stderr, "make_sounds: the Vorbis encoder refused %d Hz at quality %.2f\n", rate, quality);
        // Nothing but vi exists yet, so it is all there is to release on this path.
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "make_sounds");
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x52554e41);  // fixed, so the file is the same every time

    auto writePage = [&](const ogg_page& og) {
        out.write(reinterpret_cast<const char*>(og.header), og.header_len);
        out.write(reinterpret_cast<const char*>(og.body), og.body_len);
    };
    // The identification, comment and codebook packets have to lead the stream in this order. The
    // flush after them closes their page early, because Vorbis in Ogg wants audio to begin on a
    // fresh page.
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page og;
    while (ogg_stream_flush(&os, &og) != 0) writePage(og);

    // Moves whatever the encoder has ready through block, packet and page to the file. It runs
    // after every write, and partly filled pages stay in os until more packets arrive.
    auto drain = [&] {
        ogg_packet op;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op) != 0) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) writePage(og);
            }
        }
    };
    const size_t frames = stereo.size() / 2;
    constexpr size_t kChunk = 4096;
    for (size_t at = 0; at < frames; at += kChunk) {
        const size_t n = std::min(kChunk, frames - at);
        float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        for (size_t i = 0; i < n; ++i) {
            buf[0][i] = stereo[2 * (at + i)];
            buf[1][i] = stereo[2 * (at + i) + 1];
        }
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain();
    }
    // A count of zero marks the end of the stream, which lets the encoder release its last blocks.
    // The drain and flush that follow must come after it, or the tail would be lost.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og) != 0) writePage(og);

    // Teardown runs in reverse of setup, since vd still refers to vi until it is cleared.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return static_cast<bool>(out);
}

}  // namespace sounds
