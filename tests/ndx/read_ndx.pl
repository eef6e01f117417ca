#!/usr/bin/perl
# Prints every entry of an .NDX file as XBase::Index reads it: record number, tab, key bytes.
use strict;
use warnings;
use XBase::Index;

my $index = XBase::Index->new($ARGV[0]) or die XBase::Index->errstr;
$index->prepare_select or die $index->errstr;
binmode STDOUT;
while (my ($key, $record) = $index->fetch) {
  print "$record\t$key\n";
}
die $index->errstr if $index->errstr;
