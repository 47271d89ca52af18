/*
 * Synthesises a sine tone in memory and returns it as a complete Ogg file. Samples pass through
 * the encoder as blocks, then packets, then pages, and each finished page is appended to one byte
 * vector. The three header packets must go in before the audio.
 */
#pragma once
// Ogg Vorbis files for the audio tests, made with libvorbisenc.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace audiotest {

// A real Ogg Vorbis file of a sine, encoded with libvorbisenc; a second channel at `rightHz`.
inline std::vector<unsigned char> encodeOgg(int channels, int rate, float seconds, float amplitude,
                                            float rightHz = 440.0f) {
    std::vector<unsigned char> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // Settings the encoder refuses give an empty vector.
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) return out;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    auto emit = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet h, hc, hcode;
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
    ogg_stream_packetin(&os, &h);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hcode);
    // Flushing forces the headers out at once, because Vorbis audio has to begin on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&os, &page)) emit(page);

    const int total = static_cast<int>(seconds * rate);
    int done = 0;
    bool eos = false;
    while (!eos) {
        // The last chunk may be short: 44100 frames make 43 chunks of 1024, then one of 68, then n
        // is 0.
        int n = std::min(1024, total - done);
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, n);
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buf[c][i] = amplitude * std::sin(2 * 3.14159265f * (c == 0 ? 440.0f : rightHz) *
                                                     static_cast<float>(done + i) / rate);
            vorbis_analysis_wrote(&vd, n);
            done += n;
        } else {
            // Writing zero frames marks the end of input; the encoder then flags its last packet,
            // whose page sets eos and ends the loop.
            vorbis_analysis_wrote(&vd, 0);
        }
        // One write can complete no block or several, so drain until none is ready.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &page)) {
                    emit(page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
    }
    // Cleared in reverse order of setup, since the block uses vd and vd uses vi.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

}  // namespace audiotest
