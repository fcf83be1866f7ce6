import java.io.File;
import java.io.IOException;
import java.lang.reflect.Field;
import java.math.BigInteger;
import java.util.ArrayList;
import java.util.List;
import java.util.Scanner;

import mv2h.Main;
import mv2h.objects.MV2H;
import mv2h.objects.Music;
import mv2h.objects.meter.Grouping;
import mv2h.objects.meter.Meter;
import mv2h.tools.Aligner;
import mv2h.tools.AlignmentNode;

/**
 * MV2H in its non-aligned mode (as `mv2h.Main -a`), with three mends for real performances:
 * - only the first LIMIT co-optimal alignments, in the tool's own order, are scored (a real performance
 *   has up to 10^151 of them);
 * - an aligned transcription keeps each of its groupings once (the tool's alignment adds the groupings
 *   made from the aligned tatums to the converted ones, which caps the meter score at 2/3);
 * - every alignment is scored against the ground truth's own groupings (scoring removes the matched
 *   ones from the ground truth).
 *
 * usage: java -cp MV2H_BIN:. BoundedAlignment GT.txt TRANSCRIPTION.txt [LIMIT]
 * prints the best alignment's scores in the tool's format.
 */
public class BoundedAlignment {
    private static final int DEFAULT_LIMIT = 100;

    public static void main(String[] args) throws IOException, ReflectiveOperationException {
        if (args.length < 2) {
            System.err.println("usage: BoundedAlignment GT.txt TRANSCRIPTION.txt [LIMIT]");
            System.exit(2);
        }
        final int limit = args.length > 2 ? Integer.parseInt(args[2]) : DEFAULT_LIMIT;
        // The tolerances of the tool's -a mode.
        Main.DURATION_DELTA = 20;
        Main.ONSET_DELTA = 0;
        Main.GROUPING_EPSILON = 20;

        final Music groundTruth = Music.parseMusic(new Scanner(new File(args[0])));
        final Music transcription = Music.parseMusic(new Scanner(new File(args[1])));
        final List<Grouping> truthGroupings = groupings(groundTruth);
        final List<Grouping> truthCopy = new ArrayList<Grouping>(truthGroupings);
        final int ownGroupings = groupings(transcription).size();

        MV2H best = new MV2H(0, 0, 0, 0, 0);
        int scored = 0;
        BigInteger total = BigInteger.ZERO;
        final List<AlignmentNode> nodes = Aligner.getPossibleAlignments(groundTruth, transcription);
        for (AlignmentNode node : nodes) {
            total = total.add(node.count);
        }
        for (AlignmentNode node : nodes) {
            for (BigInteger index = BigInteger.ZERO; index.compareTo(node.count) < 0 && scored < limit;
                 index = index.add(BigInteger.ONE), ++scored) {
                final Music aligned = transcription.align(groundTruth, node.getAlignment(index));
                final List<Grouping> alignedGroupings = groupings(aligned);
                alignedGroupings.subList(Math.min(ownGroupings, alignedGroupings.size()), alignedGroupings.size())
                    .clear();
                truthGroupings.clear();
                truthGroupings.addAll(truthCopy);
                final MV2H candidate = groundTruth.evaluateTranscription(aligned);
                if (candidate.compareTo(best) > 0) {
                    best = candidate;
                }
            }
        }
        System.out.println("Alignments: " + scored + " of " + total);
        System.out.println(best);
    }

    // The groupings list a Music object scores its meter with (the list itself, not a copy).
    private static List<Grouping> groupings(Music music) throws ReflectiveOperationException {
        final Field meter = Music.class.getDeclaredField("meter");
        meter.setAccessible(true);
        return ((Meter) meter.get(music)).getGroupings();
    }
}
