import { PageNotBuilt } from '../PageNotBuilt';
import type { PageProps } from '../types';

export default function MarketplacePage(_props: PageProps) {
  return <PageNotBuilt titleKey="navigation.marketplace" />;
}
