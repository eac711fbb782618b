-- Until now the album artist of MPEG, FLAC and WAV files (whose tags TagLib
-- reads as a union of several) was never read: the artist was written in its
-- place. Rows that may hold such a stand-in (the album artist the same as the
-- artist, or both empty) are read again by the next walk, as rows carried
-- over from a damaged index are: a size no file has makes the walk describe
-- the file again, in place, so the row keeps its id, its opened mark and
-- every link to it, and it keeps who the file is (device, inode, payload).
-- Files that cannot be parsed (bad) have no tags to read again.
UPDATE media SET FieldC = -1
    WHERE bad = 0 AND Field8 IS Field9
      AND Field2 IN ('aac', 'ac3', 'aif', 'aifc', 'aiff', 'au', 'cda', 'dts', 'fla', 'flac', 'it',
                     'm1a', 'm2a', 'm3u', 'm4a', 'mid', 'midi', 'mka', 'mod', 'mp2', 'mp3', 'mpa',
                     'ogg', 'ra', 'rmi', 'spc', 'snd', 'umx', 'voc', 'wav', 'wma', 'xm');
