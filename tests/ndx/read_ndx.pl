#!/usr/bin/perl
# Prints every entry of an .NDX file as XBase::Index reads it: record number, tab, the key's bytes in hexadecimal
# (a key may hold any byte, a line feed or a tab among them).
use strict;
use warnings;
use XBase::Index;

my $index = XBase::Index->new($ARGV[0]) or die XBase::Index->errstr;
$index->prepare_select or die $index->errstr;
binmode STDOUT;
while (my ($key, $record) = $index->fetch) {
  print "$record\t", unpack("H*", $key), "\n";
}
die $index->errstr if $index->errstr;
