#!/bin/sh
# Makes the media tests' clips in $1: two seconds each, red for the first second and blue for the second,
# with a tone where the clip has sound.
set -eu
out=$1
mkdir -p "$out"
cd "$out"
video="color=c=red:s=320x240:r=25:d=1[r];color=c=blue:s=320x240:r=25:d=1[b];[r][b]concat=n=2:v=1[v]"
tone="sine=f=440:d=2:sample_rate=44100"
enc="-c:v libx264 -preset ultrafast -bf 2 -g 25 -pix_fmt yuv420p"
ff() { ffmpeg -v error -y "$@"; }

ff -filter_complex "$video" -f lavfi -i "$tone" -map '[v]' -map 0:a $enc -c:a aac -ac 2 index-last.mp4
ff -filter_complex "$video" -f lavfi -i "$tone" -map '[v]' -map 0:a $enc -c:a aac -movflags +faststart index-first.mp4
ff -filter_complex "$video" -f lavfi -i "$tone" -map '[v]' -map 0:a $enc -c:a libvorbis clip.mkv
ff -filter_complex "$video" -f lavfi -i "$tone" -map '[v]' -map 0:a $enc -c:a aac clip.ts
ff -filter_complex "$video" -map '[v]' $enc silent.mp4
ff -filter_complex "$video" -f lavfi -i "$tone" -map '[v]' -map 0:a -c:v libx265 -preset ultrafast -x265-params log-level=error \
    -g 25 -pix_fmt yuv420p -tag:v hvc1 -c:a aac -movflags +faststart hevc.mp4
# Ten seconds, for streams served slower or faster than they play.
ff -f lavfi -i color=c=red:s=320x240:r=25:d=10 -f lavfi -i sine=f=440:d=10:sample_rate=44100 $enc -c:a aac \
    -movflags +faststart long.mp4
# A second of picture over three of sound: the content ends with its sound.
ff -f lavfi -i color=c=red:s=320x240:r=25:d=1 -f lavfi -i sine=f=440:d=3:sample_rate=44100 $enc -c:a aac \
    -movflags +faststart sound-longer.mp4
ff -f lavfi -i "$tone" -c:a libmp3lame -b:a 64k tone.mp3
ff -f lavfi -i "$tone" -c:a libvorbis tone.ogg

# HLS: a variant the hardware takes (green) and one above its limits (magenta); the player picks the first.
ff -f lavfi -i color=c=green:s=320x180:r=25:d=2 -f lavfi -i "$tone" $enc -c:a aac -f hls -hls_time 1 \
    -hls_playlist_type vod -hls_segment_filename 'small-%d.ts' small.m3u8
ff -f lavfi -i color=c=magenta:s=1920x1080:r=25:d=2 -f lavfi -i "$tone" $enc -c:a aac -f hls -hls_time 1 \
    -hls_playlist_type vod -hls_segment_filename 'large-%d.ts' large.m3u8
cat > master.m3u8 <<'LIST'
#EXTM3U
#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=320x180
small.m3u8
#EXT-X-STREAM-INF:BANDWIDTH=6000000,RESOLUTION=1920x1080
large.m3u8
LIST
# Bad input: cut short, no media at all, a picture larger than the hardware's.
size=$(wc -c < clip.ts)
head -c $((size / 2)) clip.ts > truncated.ts
head -c 65536 /dev/urandom > random.mp4
# A transport stream that names two more streams, a larger picture and its sound, past what the open probes.
ff -f lavfi -i color=c=red:s=320x240:r=25:d=7 -f lavfi -i sine=f=440:d=7:sample_rate=44100 $enc -c:a aac grown-1.ts
ff -f lavfi -i color=c=green:s=640x480:r=25:d=1 -f lavfi -i sine=f=440:d=1 $enc -c:a aac -mpegts_start_pid 0x200 \
    -mpegts_pmt_start_pid 0x1100 -mpegts_service_id 2 grown-2.ts
cat grown-1.ts grown-2.ts > grown.ts
# A transport stream whose sound turns from stereo at 48000 Hz to mono at 22050 Hz after its first second.
ff -f lavfi -i color=c=red:s=320x240:r=25:d=1 -f lavfi -i sine=f=440:d=1:sample_rate=48000 $enc -c:a aac -ac 2 retuned-1.ts
ff -f lavfi -i color=c=blue:s=320x240:r=25:d=1 -f lavfi -i sine=f=440:d=1:sample_rate=22050 $enc -c:a aac -ac 1 retuned-2.ts
cat retuned-1.ts retuned-2.ts > retuned.ts
ff -f lavfi -i color=c=gray:s=2560x1440:r=25:d=0.4 $enc oversized.mp4
# Within the hardware's limits but larger than the board's panel.
ff -f lavfi -i color=c=yellow:s=1920x1080:r=25:d=1 $enc full-hd.mp4
# Codecs the player reads but cannot decode: MPEG-4 video for the H.264 decoder, PCM that no audio decoder takes.
ff -filter_complex "$video" -map '[v]' -c:v mpeg4 mpeg4.mp4
ff -f lavfi -i "$tone" -c:a pcm_s16le tone.wav
touch stamp
