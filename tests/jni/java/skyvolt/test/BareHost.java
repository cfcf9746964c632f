package skyvolt.test;

/** A host that lacks three of the four methods and has one with another signature. */
public final class BareHost {
    public static void btnTweete(String text) {}
}
