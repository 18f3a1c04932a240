// Writes a photo-like JPEG of any size for the wallpaper benchmark: a sky gradient, textured hills, sharp-edged
// trunks and sensor grain, so the decoder meets the mix of smooth and busy blocks a real photo has. Rows are made
// and compressed one at a time, so even 8K costs little memory. The same size always gives the same file.
//
//   tapestrel_bench_photo WIDTH HEIGHT OUT.jpg [QUALITY]

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Smooth lattice noise in [0, 1].
double noise(double x, double y, std::uint32_t seed)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const auto ix = std::uint32_t(std::int64_t(fx)), iy = std::uint32_t(std::int64_t(fy));
    const double tx = x - fx, ty = y - fy;
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    auto at = [&](std::uint32_t dx, std::uint32_t dy) { return (hash(ix + dx, iy + dy, seed) & 0xFFFF) / 65535.0; };
    const double top = at(0, 0) + (at(1, 0) - at(0, 0)) * sx;
    const double bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * sx;
    return top + (bottom - top) * sy;
}

double octaves(double x, double y, int count, std::uint32_t seed)
{
    double sum = 0, weight = 0.5, total = 0;
    for (int i = 0; i < count; ++i, x *= 2.03, y *= 2.03, weight *= 0.5) {
        sum += weight * noise(x, y, seed + std::uint32_t(i));
        total += weight;
    }
    return sum / total;
}

std::uint8_t clamp8(double v) { return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT OUT.jpg [QUALITY]\n", argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    const int quality = argc > 4 ? std::atoi(argv[4]) : 90;
    std::FILE* out = std::fopen(argv[3], "wb");
    if (width <= 0 || height <= 0 || !out) {
        std::perror(argv[3]);
        return 1;
    }
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);

    // Features scale with the picture, so every size shows the same scene.
    const double unit = width / 1920.0;
    std::vector<std::uint8_t> row(std::size_t(width) * 3);
    std::uint32_t grain = 12345;
    for (int y = 0; y < height; ++y) {
        const double v = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const double px = x / unit, py = y / unit;
            const double ridge = 0.45 + 0.12 * std::sin(u * 7.0) + 0.08 * octaves(px / 300, 0.5, 4, 7);
            double r, g, b;
            if (v < ridge) { // sky with soft clouds
                const double cloud = std::pow(octaves(px / 220, py / 90, 5, 1), 2.0);
                r = 90 + 90 * v + 150 * cloud;
                g = 140 + 70 * v + 120 * cloud;
                b = 220 - 30 * v + 35 * cloud;
            } else { // hills of grass and leaves, darker towards the front
                const double leaf = octaves(px / 14, py / 14, 5, 3);
                const double patch = octaves(px / 160, py / 160, 3, 5);
                const double shade = 1.15 - 0.6 * (v - ridge);
                r = (40 + 60 * patch + 70 * leaf) * shade;
                g = (80 + 80 * patch + 60 * leaf) * shade;
                b = (30 + 30 * patch + 40 * leaf) * shade;
            }
            // Trunks: hard vertical edges across the hills.
            const int column = int(px) % 240;
            if (v > ridge - 0.05 && column > 200 && column < 214) {
                const double bark = octaves(px / 3, py / 25, 3, 9);
                r = 70 + 50 * bark;
                g = 50 + 35 * bark;
                b = 35 + 20 * bark;
            }
            grain ^= grain << 13;
            grain ^= grain >> 17;
            grain ^= grain << 5;
            const double n = (int(grain & 15) - 7.5) * 0.8;
            row[std::size_t(x) * 3] = clamp8(r + n);
            row[std::size_t(x) * 3 + 1] = clamp8(g + n);
            row[std::size_t(x) * 3 + 2] = clamp8(b + n);
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(out) == 0 ? 0 : 1;
}
