#!/usr/bin/perl
# The manual pages render without a warning and name what the README names: every option, environment
# variable and file of its tables, every key and prompt of its Keys section, every command of kornix-utility,
# and every option the programs' --help lists.
# Usage: check-man-pages.pl SOURCE_DIR KORNIX KORNIX_UTILITY
use strict;
use warnings;

my ($source, $kornix, $utility) = @ARGV;
die "usage: $0 SOURCE_DIR KORNIX KORNIX_UTILITY\n" unless defined $utility;
my @failures;

sub slurp {
  my ($file) = @_;
  open(my $in, '<', $file) or die "$file: $!\n";
  local $/;
  return <$in>;
}

sub squeezed {
  my ($text) = @_;
  $text =~ s/\s+/ /g;
  return $text;
}

# A page as man shows it, by section (the unindented headings), each in one line with blanks squeezed; it is
# rendered a paragraph a line, so that no word is hyphenated. The page's warnings are failures.
sub rendered {
  my ($page) = @_;
  my $warnings = `LC_ALL=C MANWIDTH=80 man --warnings -l '$page' 2>&1 >/dev/null`;
  push @failures, "$page: $warnings" if $warnings ne '' || $? != 0;
  my %sections;
  my $name = '';
  for my $line (split /\n/, `LC_ALL=C MANWIDTH=10000 man -l '$page' 2>/dev/null`) {
    if ($line =~ /^([A-Z][A-Z ]+)$/) {
      $name = $1;
    } else {
      $sections{$name} .= squeezed("$line ");
    }
  }
  return \%sections;
}

my %page = (kornix => rendered("$source/man/kornix.1"), utility => rendered("$source/man/kornix-utility.1"));

sub section {
  my ($program, $name) = @_;
  return $page{$program}{$name} // '';
}

sub expect {
  my ($text, $what, $where) = @_;
  push @failures, "$where does not name $what" if index($text, squeezed($what)) < 0;
}

# README's sections by their "## " headings, and the first cells of the rows of their tables.
my %readme;
my $heading = '';
for my $line (split /\n/, slurp("$source/README.md")) {
  $heading = $1 if $line =~ /^## (.*)/;
  $readme{$heading} .= "$line\n";
}
sub firstCells {
  my ($text) = @_;
  my @lines = grep { /^\|/ } split /\n/, $text // '';
  my @cells;
  for my $i (0 .. $#lines) {
    next if $lines[$i] =~ /^\|-/;
    next if $i < $#lines && $lines[$i + 1] =~ /^\|-/;  # a header row
    my (undef, $first) = split /(?<!\\)\|/, $lines[$i];
    $first =~ s/\\\|/|/g;
    $first =~ s/^\s+|\s+$//g;
    push @cells, $first;
  }
  return @cells;
}
sub quoted { my ($cell) = @_; return $cell =~ /`([^`]+)`/g; }

for my $cell (firstCells($readme{'Command line'})) {
  for my $item (quoted($cell)) {
    if ($item =~ /^(--?[a-z0-9-]+)/) {
      expect(section('kornix', 'OPTIONS'), $1, 'kornix(1) OPTIONS');
    } elsif ($item =~ /^[A-Z_]+$/) {
      expect(section('kornix', 'ENVIRONMENT'), $item, 'kornix(1) ENVIRONMENT');
    }
  }
}

my $files = section('kornix', 'FILES') . section('utility', 'FILES');
for my $cell (firstCells($readme{'Files'})) {
  expect($files, $_, 'the FILES of kornix(1) and kornix-utility(1)') for quoted($cell);
}

for my $cell (firstCells($readme{'Keys'})) {
  # The prompts by the texts they show, the keys by their names.
  my @texts = $cell =~ /"([^"]+)"/g;
  @texts = grep { /^(?:F\d+|[A-Z][A-Za-z]+|\d+ to \d+|a character)$/ } split /, /, $cell unless @texts;
  expect(section('kornix', 'KEYS'), $_, 'kornix(1) KEYS') for @texts;
}

for my $line (split /\n/, $readme{'The utilities: kornix-utility'} // '') {
  expect(section('utility', 'COMMANDS'), $1, 'kornix-utility(1) COMMANDS') if $line =~ /^kornix-utility ([a-z]+)/;
}

for my $program ([$kornix, 'kornix'], [$utility, 'utility']) {
  my ($binary, $name) = @$program;
  my $help = `'$binary' --help`;
  push @failures, "$binary --help failed" if $? != 0;
  my %seen;
  for my $option (grep { !$seen{$_}++ } $help =~ /(?<![\w-])(--?[a-z][a-z0-9-]*)/g) {
    expect(join(' ', values %{$page{$name}}), $option, "the manual page of $binary");
  }
}

print "$_\n" for @failures;
exit(@failures ? 1 : 0);
