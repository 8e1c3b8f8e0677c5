import { PageNotBuilt } from '../PageNotBuilt';
import type { PageProps } from '../types';

export default function DashboardPage(_props: PageProps) {
  return <PageNotBuilt titleKey="navigation.dashboard" />;
}
