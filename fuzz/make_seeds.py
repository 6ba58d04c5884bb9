#!/usr/bin/env python3
# Writes small valid seed files for every fuzz target into OUT/<target>/:
#   fuzz/make_seeds.py build-fuzz/seeds [BUILT_DATA_FOLDER [BUILD_FOLDER]]
#   build-fuzz/fuzz/fuzz_image_tga -max_total_time=60 build-fuzz/corpus/image_tga build-fuzz/seeds/image_tga
# The built data folder (by default the data folder beside OUT) gives the shipped styles and models; the
# build folder (by default the one holding OUT) gives the archive packer and the sample gardens.
# fuzz/run-fuzzers runs this first.
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

out = sys.argv[1] if len(sys.argv) > 1 else 'seeds'
here = os.path.dirname(os.path.abspath(__file__))
source = os.path.join(here, '..')
fixtures = os.path.join(here, '..', 'tests', 'platform', 'fixtures', 'images')


def save(target, name, data):
    folder = os.path.join(out, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


# TGA: true colour 24/32 raw and run-length, grey, colour-mapped, 16-bit.
def tga(image_type, bits, w, h, pixels, descriptor=0, cmap=b'', cmap_len=0, cmap_bits=0):
    header = struct.pack('<BBBHHBHHHHBB', 0, 1 if cmap_len else 0, image_type, 0, cmap_len, cmap_bits, 0, 0, w, h,
                         bits, descriptor)
    return header + cmap + pixels


save('image_tga', 'rgb24', tga(2, 24, 2, 2, bytes(range(12))))
save('image_tga', 'rgba32top', tga(2, 32, 2, 2, bytes(range(16)), 0x28))
save('image_tga', 'rle24', tga(10, 24, 4, 2, b'\x83\x10\x20\x30\x03' + bytes(12)))
save('image_tga', 'grey', tga(3, 8, 3, 1, b'\x00\x80\xff'))
save('image_tga', 'mapped', tga(1, 8, 2, 2, b'\x00\x01\x01\x00', cmap=bytes(range(6)), cmap_len=2, cmap_bits=24))
save('image_tga', 'rle16', tga(10, 16, 3, 1, b'\x82\xff\x7f', 0x01))


def bmp(w, h, bits, rows):
    stride = (w * bits + 31) // 32 * 4
    data = b''.join(r.ljust(stride, b'\0') for r in rows)
    return (b'BM' + struct.pack('<IHHI', 54 + len(data), 0, 0, 54) +
            struct.pack('<IiiHHIIiiII', 40, w, h, 1, bits, 0, len(data), 0, 0, 0, 0) + data)


save('image_bmp', 'rgb24', bmp(3, 2, 24, [bytes(range(9)), bytes(range(9, 18))]))
save('image_bmp', 'rgb32topdown', bmp(2, -2, 32, [bytes(range(8)), bytes(range(8, 16))]))


def dds(w, h, levels, pf, body, caps2=0):
    flags = 0x1007 | (0x20000 if levels > 1 else 0)
    header = struct.pack('<4sIIIIIII44x', b'DDS ', 124, flags, h, w, 0, 0, levels)
    return header + pf + struct.pack('<IIIII', 0x1000, caps2, 0, 0, 0) + body


def fourcc(code):
    return struct.pack('<II4sIIIII', 32, 4, code, 0, 0, 0, 0, 0)


argb = struct.pack('<IIIIIIII', 32, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)
rgb565 = struct.pack('<IIIIIIII', 32, 0x40, 0, 16, 0xF800, 0x7E0, 0x1F, 0)
save('image_dds', 'dxt1mips', dds(8, 8, 4, fourcc(b'DXT1'), bytes(range(8)) * 4 + bytes(8) * 3))
save('image_dds', 'dxt5', dds(4, 4, 1, fourcc(b'DXT5'), bytes(range(16))))
save('image_dds', 'dxt3', dds(4, 8, 1, fourcc(b'DXT3'), bytes(range(32))))
save('image_dds', 'argb', dds(2, 2, 2, argb, bytes(range(20))))
save('image_dds', 'cube565', dds(1, 1, 1, rgb565, bytes(12), 0xFE00))


def png(w, h, color_type, depth, raw_rows, extra=b''):
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    ihdr = struct.pack('>IIBBBBB', w, h, depth, color_type, 0, 0, 0)
    idat = zlib.compress(b''.join(b'\0' + r for r in raw_rows))
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + extra + chunk(b'IDAT', idat) + chunk(b'IEND', b'')


save('image_png', 'rgb8', png(2, 2, 2, 8, [bytes(range(6)), bytes(range(6, 12))]))
save('image_png', 'rgba16', png(1, 2, 6, 16, [bytes(range(8)), bytes(range(8, 16))]))
save('image_png', 'grey1', png(9, 1, 0, 1, [b'\xa5\x80']))
save('image_png', 'palette', png(2, 1, 3, 8, [b'\x00\x01'],
                                 struct.pack('>I', 6) + b'PLTE' + bytes(6) + struct.pack('>I', zlib.crc32(b'PLTE' + bytes(6)))))

for name in ('colour.jpg', 'colour_progressive.jpg', 'grey.jpg'):
    with open(os.path.join(fixtures, name), 'rb') as f:
        save('image_jpeg', name, f.read())


def wave(chunks):
    body = b'WAVE' + b''.join(chunks)
    return b'RIFF' + struct.pack('<I', len(body)) + body


def fmt(channels, rate, bits):
    return b'fmt ' + struct.pack('<IHHIIHH', 16, 1, channels, rate, rate * channels * bits // 8, channels * bits // 8,
                                 bits)


save('wave', 'mono16', wave([fmt(1, 22050, 16), b'data' + struct.pack('<I', 4) + bytes(4)]))
save('wave', 'stereo8', wave([b'LIST' + struct.pack('<I', 3) + b'abc\0', b'data' + struct.pack('<I', 4) + bytes(4),
                              fmt(2, 8000, 8)]))

# The dispatcher: one of each, with the first byte choosing the name.
for target, pick in (('image_tga', 0), ('image_bmp', 1), ('image_png', 2), ('image_jpeg', 3), ('image_dds', 4)):
    folder = os.path.join(out, target)
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), 'rb') as f:
            save('image_any', target + '_' + name, bytes([pick]) + f.read())

# Object blocks, from the test gardens: the blocks of a garden's "[SceneObjects]" (the sky is not among the
# target's classes), its terrain's block, and a seed of one block after that terrain.
def garden_blocks(*path):
    with open(os.path.join(here, '..', 'tests', *path), 'rb') as f:
        garden = f.read().replace(b'\r\n', b'\n')
    objects = garden[garden.index(b'[SceneObjects]'):garden.index(b'FilterCount=')]
    blocks = [b'[Class]=' + part for part in objects.split(b'[Class]=')[1:]]
    blocks = [block for block in blocks if not block.startswith(b'[Class]=Skybox\n')]
    terrain = next(block for block in blocks if block.startswith(b'[Class]=Terrain\n'))
    return blocks, terrain


def class_of(block):
    return block[len(b'[Class]='):block.index(b'\n')].decode()


def save_blocks(name, *blocks):
    save('object_blocks', name, b'[SceneObjects]=0\n' + b''.join(blocks) + b'FilterCount=0\n')


# The ground objects' test garden whole, and one block per class of it.
blocks, terrain = garden_blocks('landscape', 'fixtures', 'ground-objects.qmd')
save_blocks('garden', *blocks)
seen = set()
for block in blocks:
    name = class_of(block)
    if name not in seen and name != 'Terrain':
        seen.add(name)
        save_blocks(name.lower(), terrain, block)

# One block per class of the placed objects' test garden (the whole garden reads as slowly as the ground
# objects' one, whose regions take most of the time).
blocks, terrain = garden_blocks('landscape', 'fixtures', 'placed-objects.qmd')
seen = set()
for block in blocks:
    name = class_of(block)
    if name not in seen and name not in ('Terrain', 'Region', 'Path'):
        seen.add(name)
        save_blocks('placed_' + name.lower(), terrain, block)

# One block per water class of the water features' test garden.
blocks, terrain = garden_blocks('water', 'fixtures', 'water-garden.qmd')
for block in blocks:
    name = class_of(block)
    if name in ('Pond', 'Stream', 'Waterfall', 'Fountain', 'JumpingJet'):
        save_blocks('water_' + name.lower(), terrain, block)

# One block per class of the hardscape's test garden (the stairs come with their deck, which they need to
# stand on).
blocks, terrain = garden_blocks('buildings', 'fixtures', 'hardscape-garden.qmd')
deck = next(block for block in blocks if class_of(block) == 'Deck')
seen = set()
for block in blocks:
    name = class_of(block)
    if name not in seen and name not in ('Terrain', 'Region', 'Slope'):
        seen.add(name)
        save_blocks('built_' + name.lower(), terrain, *([deck] if name == 'DeckStairs' else []), block)

# The tree designs of the README's garden of designs, each after its terrain: the defaults, a tall narrow
# one and a bare one.
blocks, terrain = garden_blocks('landscape', 'fixtures', 'tree-designs.qmd')
trees = [block for block in blocks if class_of(block) == 'TreeEditor']
for k, block in enumerate(trees):
    save_blocks('tree_design%d' % k, terrain, block)

# One block per house class of the houses' test document after its terrain: a house alone, and each wall
# object after its house (the block names its house's handle, so it reads attached).
blocks, terrain = garden_blocks('buildings', 'fixtures', 'houses.qmd')
house = next(block for block in blocks if class_of(block) == 'Building')
save_blocks('house', terrain, house)
attachment = b'\n'.join(house.split(b'\n')[1:3]) + b'\nID='
for name in ('Door', 'Window', 'BuildingLight'):
    block = next(b for b in blocks if class_of(b) == name and attachment in b)
    save_blocks('house_' + name.lower(), terrain, house, block)

# Roof skeletons: a rectangle, an L and a bowtie of 16-bit corners in eighths of an inch with a slope byte.
def outline(points, slope=100):
    return bytes([len(points) - 1]) + b''.join(struct.pack('<hhB', x * 8, z * 8, slope) for x, z in points)


save('roof_skeleton', 'rectangle', outline([(0, 0), (0, 200), (400, 200), (400, 0)]))
save('roof_skeleton', 'ell', outline([(0, 0), (0, 500), (200, 500), (200, 150), (600, 150), (600, 0)]))
save('roof_skeleton', 'bowtie', outline([(0, 0), (300, 300), (300, 0), (0, 300)]))
save('roof_skeleton', 'doubles', bytes([0x83]) + b''.join(struct.pack('<ddd', x, z, 0.6) for x, z in
                                                      [(0, 0), (0, 240), (480, 240), (480, 0)]))

# Fence styles: the shipped ones.
styles = os.path.join(here, '..', 'content', 'data', 'deck_fence', 'fence_style')
for name in sorted(os.listdir(styles)):
    with open(os.path.join(styles, name), 'rb') as f:
        save('fence_style', name.replace(' ', '_'), f.read())

# Pond and house styles: the shipped ones, which the build's styles step writes into the built data folder
# (the third argument; by default the data folder beside OUT, as in build-fuzz/seeds and build-fuzz/data).
data = sys.argv[2] if len(sys.argv) > 2 else os.path.join(out, '..', 'data')
build = sys.argv[3] if len(sys.argv) > 3 else os.path.join(out, '..')
for folder in (('pond',), ('building', 'style')):
    styles = os.path.join(data, *folder)
    if not os.path.isdir(styles):
        sys.exit('make_seeds.py: no styles in %s: build the fuzz tree first (make fuzz)' % styles)
    for name in sorted(os.listdir(styles)):
        if name.endswith('.sty'):
            with open(os.path.join(styles, name), 'rb') as f:
                save('style_file', name.replace(' ', '_'), f.read())


def copy_files(target, paths, rename=lambda path: os.path.basename(path).replace(' ', '_')):
    for path in paths:
        with open(path, 'rb') as f:
            save(target, rename(path), f.read())


# Whole documents: the test gardens cut into small documents of a few objects each (a whole garden takes
# seconds to open and build under the sanitizers, a few objects a fraction of it), each with the garden's
# settings, its terrain, its default property tables and its cameras; and the smallest garden whole. The
# gardens keep their line ends (most CR LF, one LF).
gardens = sorted(glob.glob(os.path.join(source, 'tests', '*', 'fixtures', '*.qmd')))


# A garden document's parts: what comes before its objects, the ground's blocks (terrain and sky), the other
# objects' blocks, what comes after them, and its line end.
def garden_parts(path):
    with open(path, 'rb') as f:
        garden = f.read()
    newline = b'\r\n' if b'\r\n' in garden else b'\n'
    text = garden.replace(b'\r\n', b'\n')
    start = text.index(b'[SceneObjects]')
    filter_count = text.index(b'FilterCount=')
    blocks = [b'[Class]=' + part for part in text[start:filter_count].split(b'[Class]=')[1:]]
    ground = [block for block in blocks if block.startswith((b'[Class]=Terrain\n', b'[Class]=Skybox\n'))]
    others = [block for block in blocks if block not in ground]
    return text[:start], ground, others, text[filter_count:], newline


def garden_document(parts, blocks):
    head, ground, _, tail, newline = parts
    return (head + b'[SceneObjects]=0\n' + b''.join(ground + blocks) + tail).replace(b'\n', newline)


def small_documents(path, per_document=3):
    parts = garden_parts(path)
    others = parts[2]
    for k in range(0, len(others), per_document):
        yield '%s_%02d.qmd' % (os.path.splitext(os.path.basename(path))[0], k // per_document), \
            garden_document(parts, others[k:k + per_document])


for target in ('scene_document', 'document_frame'):
    for path in gardens:
        for name, document in small_documents(path):
            save(target, name, document)
    copy_files(target, [min(gardens, key=os.path.getsize)])

# A regression case: the Backyard Pond sample's ground, stream and first fence with the fence's second point
# miles away. The fence once ran 65,536 sections toward that point and back across the garden, and the
# stream's water, which probes every object under it, took minutes to build over them.
backyard = os.path.join(build, 'Sample Water Gardens', 'Backyard Pond.qmd')
if not os.path.isfile(backyard):
    sys.exit('make_seeds.py: no sample gardens in %s: build the fuzz tree first (make fuzz)' % build)
parts = garden_parts(backyard)
fence = next(block for block in parts[2] if class_of(block) == 'Fence')
stream = next(block for block in parts[2] if class_of(block) == 'Stream')
far_fence = re.sub(rb'\nP1=([^,\n]*),([^,\n]*),[^,\n]*,', rb'\nP1=\1,\2,4000000.000000,', fence, count=1)
if far_fence == fence:
    sys.exit('make_seeds.py: the first fence of %s has no second point' % backyard)
for target in ('scene_document', 'document_frame'):
    save(target, 'far_fence.qmd', garden_document(parts, [far_fence, stream]))

# The clipboard: the small documents as any program may leave them, the garden with LF line ends whole, and
# each small document's objects as the program's own copy writes them (the version line and the
# "[SceneObjects]" block, CR LF line ends).
copy_files('clipboard_text', [p for p in gardens if b'\r\n' not in open(p, 'rb').read()])
for path in gardens:
    for name, document in small_documents(path):
        save('clipboard_text', name, document)
        text = document.replace(b'\r\n', b'\n')
        filter_count = text.index(b'FilterCount=')
        objects = text[text.index(b'[SceneObjects]'):text.index(b'\n', filter_count) + 1]
        save('clipboard_text', 'copy_' + name, (b'FileVersion=102\n' + objects).replace(b'\n', b'\r\n'))

# Name=value texts: the shipped effect definitions and two of the gardens.
definitions = sorted(glob.glob(os.path.join(source, 'content', 'data', 'effect', '*.txt')))
copy_files('effect_definition', definitions)
# A spray whose numbers are not numbers: it must be read to its defaults, never end the walkthrough.
save('effect_definition', 'nonfinite.txt', b'Type=Particle\nVel=inf,0,0\nAccel=0,nan,0\nMaxDeltaH=10\n'
     b'MaxDeltaP=10\nMinSize=1\nMaxSize=inf\nMinLife=1\nMaxLife=2\nParticlesSec=50\nMaxParticles=20\n')
copy_files('persist', definitions + [p for p in gardens if os.path.getsize(p) < 12000][:2])

# The shaders' effect files and the program's resource texts.
copy_files('effect_file', sorted(glob.glob(os.path.join(source, 'content', 'data', 'shader', '*.fx'))))
copy_files('resource_text', sorted(glob.glob(os.path.join(source, 'content', 'data', 'resources', '*.txt'))))

# Model files: the default model and the smallest model of each folder of the built data.
models = {}
for path in glob.glob(os.path.join(data, '**', '*.qvm'), recursive=True):
    folder = os.path.dirname(path)
    if os.path.getsize(path) <= 32768 and (folder not in models or os.path.getsize(path) < os.path.getsize(models[folder])):
        models[folder] = path
copy_files('model_file', sorted(models.values())[:12],
           lambda path: os.path.relpath(path, data).replace(os.sep, '_').replace(' ', '_'))

# Data archives: the effect definitions packed by the build's packer, with the built-in key and another.
packer = os.path.join(build, 'content', 'qm_pack')
if os.path.exists(packer) and os.path.isdir(os.path.join(data, 'effect')):
    scratch = tempfile.mkdtemp(prefix='qm-seeds-')
    try:
        for name, key in (('effect.dat', []), ('effect_key7.dat', ['--key', '7'])):
            archive = os.path.join(scratch, name)
            subprocess.run([packer] + key + [os.path.dirname(os.path.abspath(data)), 'data\\effect', archive],
                           check=True, stdout=subprocess.DEVNULL)
            copy_files('archive', [archive])
    finally:
        shutil.rmtree(scratch)

# The crash reporter's list file, as the build writes it beside the programs.
save('report_list', 'Snagwell.ini', b'; Files to send\r\n[FilesToAdd]\r\nFile001=ERRORLOG.TXT,Crash log,Text Document\r\n'
     b'File002=CRASH.DMP,Crash Dump,DMP File\r\nFile003=log.txt,Program log,Text Document\r\n')

# The settings store as the installer writes the machine's part.
save('SettingsStore', 'machine.settings', b'Quillmere settings 1\n[Software\\Tessaly\\Quillmere]\n'
     b'"Directory"=text:"/usr/lib/quillmere"\n"Count"=int:3\n"Placement"=bytes:2c0000000100\n[A]\n"x\\n"=int:-1\n')


# A small ELF image with the program's version note and a build ID, both in one note segment.
def elf_with_notes():
    def note(name, kind, desc):
        padded = name + b'\0' * (-len(name) % 4)
        return struct.pack('<III', len(name), len(desc), kind) + padded + desc + b'\0' * (-len(desc) % 4)
    version = struct.pack('<I4H4Hi', 1, 1, 3, 0, 0, 1, 3, 0, 0, 128)
    version += b'Tessaly'.ljust(64, b'\0') + b'Quillmere'.ljust(64, b'\0') + b'Garden designer'.ljust(128, b'\0')
    notes = note(b'Tessaly\0', 1, version) + note(b'GNU\0', 3, bytes(range(20)))
    start = 64 + 2 * 56
    size = start + len(notes)
    header = (b'\x7fELF\x02\x01\x01' + bytes(9) +
              struct.pack('<HHIQQQIHHHHHH', 3, 62, 1, 0, 64, 0, 0, 64, 56, 2, 64, 0, 0))
    load = struct.pack('<IIQQQQQQ', 1, 4, 0, 0, 0, size, size, 4096)
    segment = struct.pack('<IIQQQQQQ', 4, 4, start, start, start, len(notes), len(notes), 4)
    return header + load + segment + notes


save('version_info', 'notes.elf', elf_with_notes())

# Desktop entries: a plain player, quoting and escapes, field codes, and ones that are refused.
save('desktop_entry', 'player.desktop', b'[Desktop Entry]\nType=Application\nName=Player\nName[de]=Spieler\n'
     b'Exec=player --fullscreen %U\nTryExec=sh\n\n[Desktop Action New]\nExec=player --new\n')
save('desktop_entry', 'quoted.desktop', b'# comment\n[Desktop Entry]\nType = Application\n'
     b'Exec="/opt/My Player/player" "--title=\\\\"x\\\\" \\\\$HOME" a\\sb --volume=50%% %i %c %k %f\n')
save('desktop_entry', 'terminal.desktop', b'[Desktop Entry]\nType=Application\nExec=w3m %u\nTerminal=true\n')
save('desktop_entry', 'unclosed.desktop', b'[Desktop Entry]\nType=Application\nExec="player %f\nHidden=false\n')
