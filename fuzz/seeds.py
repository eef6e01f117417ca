#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into corpus/: small catalogues and indexes, sound and damaged,
laid out as each target takes its input apart. Run it again after changing a target's input layout. The inputs
a fuzzing run merged into a corpus, each named by the SHA-1 of its bytes as libFuzzer names them, are kept."""
import hashlib
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, '..', 'tests', 'fixtures', 'ndx')


def mbf(value, mantissa_bytes):
    """A whole number in Microsoft Binary Format: mantissa bytes (low first, sign in the top bit of the last
    one), then the exponent byte."""
    if value == 0:
        return bytes(mantissa_bytes + 1)
    sign, value = (0x80, -value) if value < 0 else (0, value)
    exponent = value.bit_length()
    bits = mantissa_bytes * 8
    mantissa = (value << (bits - exponent)) & ((1 << (bits - 1)) - 1)  # the leading 1 is implied
    raw = mantissa.to_bytes(mantissa_bytes, 'little')
    return raw[:-1] + bytes([raw[-1] | sign]) + bytes([exponent + 128])


def text(value, width):
    return value.encode('cp437').ljust(width, b' ')[:width]


def settings(foreground=7, background=0, name='VIDEOS.DAT', index_switch=1):
    record1 = struct.pack('<hh', foreground, background) + text(name, 14) + bytes(4)
    record2 = struct.pack('<h', index_switch) + bytes(16) + struct.pack('<h', 0) + bytes(2)
    return record1 + record2


def control(level, count, last, labels=()):
    records = [struct.pack('<h', level) + mbf(count, 7) + bytes(4),
               bytes(10) + text('MEMO', 4), bytes(2) + text('SHELF', 8) + bytes(4), bytes(14),
               bytes(2) + mbf(last, 3) + b'    ' + bytes(4), bytes(14)]
    records += [text(label, 14) for label in labels]
    return b''.join(records)


def dat_record(title, star, director, previous, following, status=2):
    return (text(star, 40) + text(director, 40) + text('VT-001', 14) + text('a note', 25) + mbf(following, 3) +
            bytes(4) + mbf(previous, 3) + bytes(8) + text('19.95', 8) + text(title, 40) + struct.pack('<h', status) +
            bytes(11))


def catalogue(entries=3):
    titles = ['Alien', 'Casablanca', 'Zulu', 'Metropolis', 'Brazil']
    dat = b''.join(dat_record(titles[i % 5], 'Star %d' % i, 'Director %d' % i, max(i, 1), min(i + 2, entries))
                   for i in range(entries))
    da2 = b''.join(text('co-star', 40) * 3 + text('drama', 10) + text('1979', 8) + text('review', 60) * 3 +
                   struct.pack('<h', 2) + text('PG', 20) for _ in range(entries))
    da3 = b''.join(text('studio', 35) + text('score', 35) + text('writer', 30) + text('comment', 16) +
                   text('117 min', 14) + text('A1', 4) + struct.pack('<h', 2) for _ in range(entries))
    return dat, da2, da3


def lengths_tail(lengths, widths):
    """The lengths as FuzzedDataProvider takes them from the end: the first one last, each big end first."""
    tail = b''
    for length, width in zip(lengths, widths):
        tail = length.to_bytes(width, 'big')[::-1] + tail
    return tail


def clear(target):
    """Removes the seeds written before from a target's corpus, keeping the inputs fuzzing merged into it."""
    folder = os.path.join(HERE, 'corpus', target)
    if not os.path.isdir(folder):
        return
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        with open(path, 'rb') as source:
            if hashlib.sha1(source.read()).hexdigest() != name:
                os.remove(path)


def write(target, name, data):
    folder = os.path.join(HERE, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as out:
        out.write(data)


def records_seeds():
    def seed(parts):
        return b''.join(parts) + lengths_tail([len(p) for p in parts], [2] * 5)
    dat, da2, da3 = catalogue()
    write('records', 'professional', seed([settings(), control(5, 3, 3, ['CO-STAR(s)', 'MAKER']), dat, da2, da3]))
    write('records', 'collector-truncated', seed([settings(15, 1), control(1, 2, 2), dat[:450], b'', b'']))
    write('records', 'out-of-range', seed([settings(99, -4, 'éBAD.DAT', 3), control(7, -5, 40000),
                                           dat + b'\xff' * 13, da2[:100], b'\x00' * 7]))
    # Found by fuzzing: a settings name that leads out of the catalogue's directory.
    write('records', 'settings-name-leading-out', bytes.fromhex('63fcff824241442e00fcff824241442e0f440001410056'))


def ndx_seeds():
    operations = bytes(range(0, 48 * 5, 5))  # 12 operations of 4 bytes
    for name in ['empty.ndx', 'small.ndx', 'small-unique.ndx', 'mid.ndx', 'years.ndx',
                 'damaged/small-bad-count.ndx', 'damaged/small-short.ndx',
                 # The fault fuzzing found: a leaf whose keys are out of order once broke the tree's order on a split.
                 'damaged/mid-leaf-out-of-order.ndx',
                 # A key naming record 2,147,483,647.
                 'damaged/small-phantom-entry.ndx']:
        with open(os.path.join(FIXTURES, name), 'rb') as source:
            write('ndx', os.path.basename(name), source.read() + operations)


def startup_seeds():
    dat, _, _ = catalogue()
    with open(os.path.join(FIXTURES, 'small.ndx'), 'rb') as source:
        index = source.read()
    keys = ['1', '2', '3', '4', '5', '6', '7', '0', 'A', '.', ':', 'Enter', 'Esc', 'BS', 'Up', 'Down', 'F1', 'F3',
            'F5', 'F6', 'F10']

    def seed(files, typed):
        # Each key is a choice (1 byte) and whether it is typed ahead (1 byte), taken from the end.
        key_bytes = b''.join(bytes([keys.index(k), 0]) for k in typed)[::-1]
        return b''.join(files) + key_bytes + lengths_tail([len(f) for f in files], [1, 2, 2, 2])
    write('startup', 'menu-keys', seed([settings(), control(1, 3, 3), dat, index],
                                       ['Down', 'Down', 'Up', 'F6', 'F6']))
    write('startup', 'level-dialog', seed([settings(), control(1, 3, 3), dat, index], ['6', 'F5', 'Esc']))
    write('startup', 'file-name-dialog', seed([settings(), control(5, 3, 3), dat, b'not an index'],
                                              ['Enter', '5', 'A', '7', 'Enter', 'A', 'Enter']))
    with open(os.path.join(FIXTURES, 'damaged', 'small-phantom-entry.ndx'), 'rb') as source:
        phantom = source.read()
    write('startup', 'index-naming-a-phantom-entry', seed([settings(), control(1, 2, 2), dat[:400], phantom],
                                                          ['3', 'F1', 'F5', 'F1', 'F5', 'Esc']))
    write('startup', 'colours', seed([settings(15, 1, 'B:FILMS.DAT'), control(3, 0, 0), b'', b''], ['Enter', 'F1']))
    # Inputs fuzzing found, kept byte for byte: a control file that counts entries beyond the data file, over
    # which a scan and a range listing kept the program busy until its user stopped them, and a new entry saved
    # (F5), which changes the data file and the index as no other key of the target does.
    found = {
        'count-beyond-the-data-file': (
            '07000000564944454f532e444154202020200000000001000000000000000019000000000000000000ffffffffffffff'
            'ffffffffffffffffffffffffff004e31305f5f78637861626976303d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3dc3c2'
            'c2c2c2c2c2bb3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d76303d3d3d3d3d3d3d3d3d3d3d3d3d3d'
            '3d3d3d3d0f000100423a46494c4d532e44415420202000001000010020202020202020'),
        'range-beyond-the-data-file': (
            '07000000564944454f532e444154202020200000000001000000000000000019000000000000000000ffffffffffffff'
            'ff00000000000100000000000000408200000000000000000000000000004d454d4f00005348454c4620202000000000'
            '000000000000000000000000000000000000c07ddc202020000000000000000000000000000000000000537461722035'
            '202020202020202020202020202020202020202020202020202020202020202020204469726563746f72203020202020'
            '20202020208e202020202020202020202020202020202020202020'),
        'new-entry-saved': (
            '0f000100423a46494c4d532e644154202020000000000100000000ffffffffffffffffffffffffffffffffffffffffff'
            'ffffffffffff40ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff'
            'ffffffffffffffffffff0000000000000000000000000000000000000000000000000000000000000000000000000000'
            '000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000'
            '000000000000000000000000000000000000000000ffffffffffffffffffffffffffff00000000070000000000000000'
            '0000000000000000000000000000004d454d4f00005348454c46202020000000004e366b6f726e697837636f6e736f6c'
            '653133506c6174666f726d4572726f724500000000ffffffffffffffffffffffffffffffffffffffffffffffffffffff'
            'ffffffffff000000ffffffffffffff000000030000000000000020202000000000'),
    }
    for name, data in found.items():
        write('startup', name, bytes.fromhex(data))


def key_script_seeds():
    write('key_script', 'menu', b'{Down}{Up}1{Esc}\n{F10}')
    write('key_script', 'dumps-and-ahead', b'abc{dump}{ahead}{F9}{#130}{{x}\r\n\xc3\xa9')
    write('key_script', 'faults', b'{ahead}{dump}{F11}{#256}{unclosed')
    # Found by fuzzing: a line end spelt in two bytes once counted as a line.
    write('key_script', 'overlong-line-end', b'{ahead}{u\xc0\x8a\x91\x9c\x99\x90\x93\x8cd}')


def key_decoder_seeds():
    write('key_decoder', 'xterm', b'\x1bOP\x1b[15~\x1b[1;5C\x1b[A\x1b[15;2~a')
    write('key_decoder', 'rxvt-and-linux', b'\x1b[7$\x1b[11^\x1b\x1b[A\x1b[[A\x1bOc')
    write('key_decoder', 'no-keys', b'\x1b[99~\x1b[200~\x1b[?62c\x1b[1;\x01\x1bOz\x1b[' + b'1' * 40 + b'~')
    write('key_decoder', 'characters', '\u2310\u00ac\u00bd\u00bc\u00a1\u00ab\u00bb\u2591\u2592\u0141'.encode() +
          b'\xbd\x7f\r\x1b1\x1b0\x1bx\xff\x1b')


def csv_import_seeds():
    # The first byte: the level (0 COLLECTOR, 1 ADVANCED, 2 PROFESSIONAL, 3 none stored), 4 the indexes on,
    # 8 a catalogue of two entries to import into; the rest is the CSV file.
    collector = 'ENTRY,STATUS,TITLE,STAR(s),DIRECTOR,CATALOG NO.,NOTE,VALUE\r\n'
    professional = ('ENTRY,STATUS,TITLE,STAR(s),DIRECTOR,CATALOG NO.,NOTE,VALUE,CO-STAR(s),PRODUCER,OTHER,TYPE,'
                    'YEAR,RATING,REVIEW-1,REVIEW-2,REVIEW-3,STUDIO,SOUNDTRACK,SCREENPLAY,COMMENT,TIME,LOCATION\r\n')
    rows = [
        '1,2,Alien,Sigourney Weaver,Ridley Scott,VT-001,a note,19.95\r\n',
        '2,9,"Casablanca, again","Bogart ""Bogie""",Curtiz,,"two\r\nlines",\r\n',
        '3,2,,,,,,\r\n',
    ]
    seeds = {
        'collector': (0, collector + ''.join(rows)),
        'collector-indexed-into-entries': (4 | 8, collector + ''.join(rows)),
        'professional': (2 | 4 | 8, professional + '7,2,Zulu,Caine,Endfield,,,,Baker,,,war,1964,PG,good,,,Diamond,'
                         'Barry,Prebble,wide,138 min,A1\r\n'),
        'labels-and-no-status': (1, 'TITLE,CO-STAR(s),year\nMetropolis,Helm,1927\nBrazil,,1985\n'),
        'byte-order-mark': (8, '\ufeffTITLE,STATUS\r\n\u00c9t\u00e9,2\r\n'),
        'code-page-437-characters': (2 | 4, 'TITLE,STUDIO\r\n"\u2591\u2592\u2593 \u00bd \u00f1",\u00e9\r\n'),
        # Refused files: each leaves the catalogue as it was.
        'unclosed-quote': (4 | 8, collector + '1,2,"Alien,x,y,,,\r\n'),
        'row-of-the-wrong-width': (8, collector + '1,2,Alien\r\n'),
        'bad-status': (4 | 8, collector + '1,5,Alien,,,,,\r\n'),
        'column-the-level-lacks': (0 | 8, 'TITLE,STUDIO\r\nAlien,Ealing\r\n'),
        'field-too-long': (8, 'TITLE\r\n' + 'x' * 41 + '\r\n'),
        'character-the-code-page-lacks': (4 | 8, 'TITLE\r\n\u20acuro\r\n'),
        'header-only': (4, collector),
        'empty': (8, ''),
        'row-wider-than-the-header': (8, 'TITLE,VALUE\r\n' + 'a,' * 5000 + 'a\r\nBrazil,1\r\n'),
        'header-of-too-many-columns': (0, 'TITLE' + ',ENTRY' * 300 + '\r\nAlien\r\n'),
        'values-a-total-reads-otherwise': (4 | 8, 'TITLE,VALUE\r\nA,"12,50"\r\nB,$9\r\nC,1E3\r\nD,-5\r\n'),
    }
    for name, (options, text) in seeds.items():
        write('csv_import', name, bytes([options]) + text.encode('utf-8'))


def csv_round_trip_seeds():
    # The first byte: the level (0 COLLECTOR, 1 ADVANCED, 2 PROFESSIONAL, 3 none stored) and, times 4, the
    # labels (0 the defaults, 1 blank, 2 repeating one another and other columns' names, 3 other fields'
    # defaults); the rest is the CSV file.
    advanced = ('ENTRY,STATUS,TITLE,STAR(s),DIRECTOR,CATALOG NO.,NOTE,VALUE,CO-STAR(s),PRODUCER,OTHER,TYPE,'
                'YEAR,RATING,REVIEW-1,REVIEW-2,REVIEW-3\r\n')
    row = '1,2,Alien,Weaver,Scott,VT-1,"a, note",+19.95,Hurt,Carroll,"two\r\nlines",sf,1979,R,,,\r\n'
    seeds = {
        'defaults': (1, advanced + row),
        'blank-labels': (1 | 4, advanced + row + '2,9,\u2591\u263a\u2302,,,,,gift,,,,,,,,,\r\n'),
        'repeated-labels': (2 | 8, 'TITLE,GUEST,guest,VALUE,LOCATION\r\nZulu,Caine,Baker,12.,A1\r\n'),
        'other-defaults': (1 | 12, 'TYPE,NOTE,REVIEW-2\r\nwar,a note,good\r\n'),
        'collector-by-place': (0 | 4, 'ENTRY,STATUS,TITLE,STAR(s),DIRECTOR,CATALOG NO.,,VALUE\r\n3,2,M,,,,x,1\r\n'),
        'formulae': (0, 'ENTRY,STATUS,TITLE,STAR(s),DIRECTOR,CATALOG NO.,NOTE,VALUE\r\n'
                     '1,2,\'=1+1,\'+Weaver,\'@Scott,\'\'=quoted,"\'\r\nnote",-5\r\n'
                     '2,9,\'-,-.5,\'-5,\'tis,\'\'\',$9\r\n'),
        'formulae-unguarded': (1 | 8, 'TITLE,STAR(s),VALUE,YEAR\r\n=HYPERLINK("x"),-A1,"12,50",+1979\r\n'),
        'guarded-labels': (0 | 8, "TITLE,'=NOTE,TYPE\r\nx,y,z\r\n"),
        # Found by fuzzing: a header of no rows, taken by place, imports nothing and leaves no catalogue.
        'no-rows-by-place': (2 | 8, 'ENTRY,STATUS,TITLE,STAR(s*,DIRECTOR,CATALOG NO.,A,TEOVNLUE,,,,,,gift,,,,,,,,,\r\n'),
    }
    for name, (options, text) in seeds.items():
        write('csv_round_trip', name, bytes([options]) + text.encode('utf-8'))


def only(*targets):
    """Writes the seeds of the targets named alone, leaving the other corpora as they are."""
    for target in targets:
        clear(target)
        globals()[target + '_seeds']()


if __name__ == '__main__':
    for target in ['ndx', 'records', 'startup', 'key_script', 'key_decoder', 'csv_import', 'csv_round_trip']:
        clear(target)
    records_seeds()
    ndx_seeds()
    startup_seeds()
    key_script_seeds()
    key_decoder_seeds()
    csv_import_seeds()
    csv_round_trip_seeds()
    sys.exit(0)
